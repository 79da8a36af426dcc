// Reader of the resource archive: a block located from the end of a file, so it
// serves standalone (a .brsc file) and appended to another file alike.
//
// File layout: [prefix][ArchiveHeader 28][data area][DirectoryHeader 28]
// [TypeRecord 12 x typeCount][DirEntry 24 x entries, per type in type order]
// [ArchiveTrailer 64]. The directory is enciphered piece by piece when the
// trailer's keySeed is not 0; entry content as each entry's mode says (0 none,
// 1 the first 1024 bytes, 2 every chunk k with (k AND periodMask) = 0, 3 all).
// An entry is [sub-chunk area: prefixSize][content][tail: tailSize].
//
// Failures come back as status codes (kStatus...) or negative results
// (kResult...); StatusOf maps the latter onto the former. Nothing is shown.
//
// One archive shares one file position between all its reads: SeekCursor (or
// ReadEntryContent) positions the file for a cursor, and ReadCursor continues
// from there, so nothing else may read the archive in between. Not thread-safe.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "resutil/Aes.h"
#include "resutil/Bytes.h"
#include "resutil/LzssCodec.h"

namespace vistello {

// Status codes: results of OpenArchive and ReadSubChunk, and lastError.
enum ResStatus : int {
  kStatusOk = 0,
  kStatusFailure = 1,
  kStatusBadArgument = 2,
  kStatusNoFile = 4,
  kStatusBadArchive = 5,
  kStatusNoMemory = 6,
  kStatusShortRead = 8,
  kStatusNotOpen = 10,
  kStatusTypeRange = 14,
  kStatusEntryRange = 15,
  kStatusNotFound = 16,
  kStatusEntrySize = 17,
  kStatusNoSubChunk = 18,
  kStatusFileError = 20,
};

// Negative results of the look-up and content operations.
enum ResResult : int {
  kResultNotFound = -1,      // also a failed read, or a seek that failed
  kResultNotOpen = -2,
  kResultTypeRange = -3,
  kResultEntryRange = -4,
  kResultBadOffset = -5,
  kResultShortRead = -6,
  kResultNegativeSize = -7,  // prefixSize + tailSize exceed storedSize
  kResultFileError = -8,
  kResultFileNotOpen = -9,
  kResultSeekOutside = -10,
};

constexpr std::uint32_t kArchiveMagic = 0x8CB9AFB2;
constexpr std::uint32_t kArchiveOwnerTag = 0;

// Sizes of the fixed-layout records.
constexpr std::int64_t kArchiveHeaderSize = 28;
constexpr std::int64_t kDirectoryHeaderSize = 28;
constexpr std::int64_t kTypeRecordSize = 12;
constexpr std::int64_t kDirEntrySize = 24;
constexpr std::int64_t kTrailerSize = 64;
constexpr std::int64_t kSubChunkHeaderSize = 8;
constexpr std::int64_t kModeOneSpan = 1024;  // bytes enciphered by mode 1

// One directory entry, decoded from its 24 stored bytes.
struct DirEntry {
  std::uint32_t id = 0;
  std::int64_t offset = 0;          // from the start of the data area
  std::uint64_t storedSize = 0;     // 48 bits: sub-chunk area + content + tail
  std::uint8_t flags = 0;           // bits 0-1: encryption mode
  std::uint16_t prefixSize = 0;     // sub-chunk area
  std::uint8_t subChunkCount = 0;
  std::uint8_t tailSize = 0;

  int Mode() const { return flags & 3; }
  // May be negative for a malformed entry.
  std::int64_t ContentSize() const {
    return static_cast<std::int64_t>(storedSize) - prefixSize - tailSize;
  }
};

// A reader's own place in one entry: a copy of the entry and the content offset
// of the next read. Plain values; any number may exist per archive.
struct EntryCursor {
  DirEntry entry;
  std::int64_t position = 0;
};

struct TypeRecord {
  std::uint32_t fourcc = 0;
  std::uint32_t entryCount = 0;
  std::uint32_t firstEntry = 0;  // index of its first entry in the directory's entry list
};

// One object per archive user. Fields are for reading; the functions below keep them.
struct ResArchive {
  ResArchive();
  ~ResArchive();
  ResArchive(const ResArchive&) = delete;
  ResArchive& operator=(const ResArchive&) = delete;

  std::uint32_t keySeed = 0;      // the trailer's seed after a successful open; 0: no decryption
  int lastError = kStatusOk;      // status of the last failed look-up or load
  std::int64_t dataStart = 0;     // file position of the data area
  std::uint32_t ownerTag = 0;     // trailer values after unscrambling
  std::uint32_t magic = 0;
  std::string path;               // resolved path of the open archive; empty when closed
  AesKeyState keyState;
  AesCipherState cipherState;
  std::uint32_t chunkSize = 2048;  // from the trailer's layout byte
  std::uint32_t chunkMask = 2047;
  std::uint32_t periodMask = 1;
  LzssCodec codec;  // lent to the graphic loader; the reader itself does not use it

  // The decrypted directory; empty (and open false) when closed.
  bool open = false;
  std::vector<TypeRecord> types;
  std::vector<DirEntry> entries;
  std::unique_ptr<std::filebuf> file;
};

// Where "" and bare file names point: the program's own file and its folder.
// The program sets this at start-up; until then it is empty on systems where
// the reader cannot find out by itself.
void SetProgramFile(const std::string& programPath);
const std::string& ProgramFile();

// 0, or 4 (no such file), 5 (not a valid archive), 6 (memory), 8 (short read),
// 10 (cannot open). Path "" opens the program's own file (an appended archive);
// a bare file name is looked for beside the program; other paths are used as
// given. An open archive is closed once the new file is known to exist.
int OpenArchive(ResArchive& archive, const std::string& path, std::uint32_t expectedTag,
                std::uint32_t expectedMagic);
void CloseArchive(ResArchive& archive);
int ReleaseArchive(ResArchive& archive);  // CloseArchive; returns 0

// Index of the first type with this tag; -1 not found, -2 not open.
int FindType(const ResArchive& archive, std::uint32_t fourcc);
// Index within the type of its first entry with this id; -1, -2, -3.
int FindEntry(const ResArchive& archive, int typeIndex, std::uint32_t id);
// Content size (may be negative for a malformed entry, as -7 says); or -2, -3, -4.
std::int64_t EntryContentSize(const ResArchive& archive, int typeIndex, int entryIndex);
// The entry inside the directory, valid until the archive closes; null with
// lastError set (10, 14, 15) otherwise.
const DirEntry* GetEntry(ResArchive& archive, int typeIndex, int entryIndex);

// Reads content from `contentOffset`, decrypted. Null buffer: returns the content
// size. Length 0, or one reaching past the content, reads to its end. Returns the
// bytes read, or -2, -3, -4, -5 (bad offset), -6 (short read), -7, -8.
std::int64_t ReadEntryContent(ResArchive& archive, int typeIndex, int entryIndex,
                              std::int64_t contentOffset, void* buffer, std::int64_t length);

// The whole content at the start of a new buffer of storedSize bytes; null with
// lastError set on failure.
std::unique_ptr<std::uint8_t[]> LoadEntry(ResArchive& archive, int typeIndex, int entryIndex);

// Copies the data of the entry's sub-chunk `tag` (at most 255 bytes; nothing is
// appended) into `buffer`. 0, or 2, 8, 10, 14, 15, 18 (no such sub-chunk), 20.
int ReadSubChunk(ResArchive& archive, int typeIndex, int entryIndex, void* buffer, std::uint32_t tag);
// The same, also telling how many bytes were copied.
int ReadSubChunk(ResArchive& archive, int typeIndex, int entryIndex, void* buffer, std::uint32_t tag,
                 std::uint32_t* dataLength);

// Tags of the entry's sub-chunks in stored order (for tools). 0, or the codes of
// ReadSubChunk; a sub-chunk reaching past the sub-chunk area ends the list.
int ListSubChunks(ResArchive& archive, int typeIndex, int entryIndex, std::vector<std::uint32_t>& tags);

// Positions the file (and the cursor) at content offset `contentOffset`. Returns
// the absolute file position, or -9 (not open), -7, -10 (outside the content),
// -1 (the seek failed; position then 0).
std::int64_t SeekCursor(ResArchive& archive, EntryCursor& cursor, std::int64_t contentOffset);
// Reads up to `count` bytes at the file's current position, which must be the
// cursor's (see above), decrypting as the entry's mode says. Never reads past
// the end of the content. Returns the bytes read, or -1.
std::int32_t ReadCursor(ResArchive& archive, EntryCursor& cursor, void* buffer, std::uint32_t count);

int StatusOf(std::int64_t result);
// A short English description of a status code, for tools.
const char* StatusText(int status);

}  // namespace vistello
