// Reader of the resource archive: a block located from the end of a file, so it
// serves standalone (a .brsc file) and appended to another file alike.
//
// File layout: resutil/ArchiveLayout.h. The directory is enciphered piece by piece when the
// trailer's keySeed is not 0; entry content as each entry's mode says (0 none,
// 1 the first 1024 bytes, 2 every chunk k with (k AND periodMask) = 0, 3 all).
// An entry is [sub-chunk area: prefixSize][content][tail: tailSize].
//
// Failures come back as statuses (ResStatus) or negative results (ResResult,
// in place of an index or a size); StatusOf maps the latter onto the former.
// Nothing is shown. The reader keeps no state outside its ResArchive: where
// the program's own file is, the caller says.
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
#include "resutil/ArchiveLayout.h"
#include "resutil/Bytes.h"
#include "resutil/LzssCodec.h"
#include "resutil/ResStatus.h"

namespace vistello {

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
  ResStatus lastError = kStatusOk;  // status of the last failed look-up or load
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
  // The directory's index, built once per open: for each type, over the same
  // span as its entries, the entries' indices within the type ordered by id
  // and then by index, so a look-up takes the first entry with an id in
  // logarithmic time whatever the archive holds.
  std::vector<std::uint32_t> byId;
  std::unique_ptr<std::filebuf> file;
};

// Opens the archive in `path` and reads its directory. "" opens `programFile`,
// the program's own file with its appended archive; a bare file name is looked
// for beside `programFile`; other paths are used as given. Without a program
// file, "" names no file and bare names are taken from the working folder.
// Returns kStatusOk, or kStatusNoFile, kStatusBadArchive, kStatusNoMemory,
// kStatusShortRead, kStatusNotOpen (the file does not open). An open archive
// is closed once the new file is known to exist.
ResStatus OpenArchive(ResArchive& archive, const std::string& path, std::uint32_t expectedTag,
                      std::uint32_t expectedMagic, const std::string& programFile = {});
void CloseArchive(ResArchive& archive);
ResStatus ReleaseArchive(ResArchive& archive);  // CloseArchive; returns kStatusOk

// Index of the first type with this tag; kResultNotFound, kResultNotOpen.
int FindType(const ResArchive& archive, std::uint32_t fourcc);
// Index within the type of its first entry with this id; kResultNotFound,
// kResultNotOpen, kResultTypeRange.
int FindEntry(const ResArchive& archive, int typeIndex, std::uint32_t id);
// Content size (negative for a malformed entry: kResultNegativeSize), or
// kResultNotOpen, kResultTypeRange, kResultEntryRange.
std::int64_t EntryContentSize(const ResArchive& archive, int typeIndex, int entryIndex);
// The entry inside the directory, valid until the archive closes; null with
// lastError set (kStatusNotOpen, kStatusTypeRange, kStatusEntryRange) otherwise.
const DirEntry* GetEntry(ResArchive& archive, int typeIndex, int entryIndex);

// Reads content from `contentOffset`, decrypted. Null buffer: returns the content
// size. Length 0, or one reaching past the content, reads to its end. Returns the
// bytes read, or kResultNotOpen, kResultTypeRange, kResultEntryRange,
// kResultBadOffset, kResultShortRead, kResultNegativeSize, kResultFileError.
std::int64_t ReadEntryContent(ResArchive& archive, int typeIndex, int entryIndex,
                              std::int64_t contentOffset, void* buffer, std::int64_t length);

// The whole content at the start of a new buffer of storedSize bytes; null with
// lastError set on failure.
std::unique_ptr<std::uint8_t[]> LoadEntry(ResArchive& archive, int typeIndex, int entryIndex);

// Copies the data of the entry's sub-chunk `tag` (at most 255 bytes; nothing is
// appended) into `buffer`. kStatusOk, or kStatusBadArgument, kStatusShortRead,
// kStatusNotOpen, kStatusTypeRange, kStatusEntryRange, kStatusNoSubChunk (no
// such sub-chunk), kStatusFileError.
ResStatus ReadSubChunk(ResArchive& archive, int typeIndex, int entryIndex, void* buffer, std::uint32_t tag);
// The same, also telling how many bytes were copied.
ResStatus ReadSubChunk(ResArchive& archive, int typeIndex, int entryIndex, void* buffer, std::uint32_t tag,
                       std::uint32_t* dataLength);

// Tags of the entry's sub-chunks in stored order (for tools). kStatusOk, or the
// statuses of ReadSubChunk; a sub-chunk reaching past the sub-chunk area ends the list.
ResStatus ListSubChunks(ResArchive& archive, int typeIndex, int entryIndex, std::vector<std::uint32_t>& tags);

// Positions the file (and the cursor) at content offset `contentOffset`. Returns
// the absolute file position, or kResultFileNotOpen, kResultNegativeSize,
// kResultSeekOutside (outside the content), kResultNotFound (the seek failed;
// position then 0).
std::int64_t SeekCursor(ResArchive& archive, EntryCursor& cursor, std::int64_t contentOffset);
// Reads up to `count` bytes at the file's current position, which must be the
// cursor's (see above), decrypting as the entry's mode says. Never reads past
// the end of the content. Returns the bytes read, or -1.
std::int32_t ReadCursor(ResArchive& archive, EntryCursor& cursor, void* buffer, std::uint32_t count);

}  // namespace vistello
