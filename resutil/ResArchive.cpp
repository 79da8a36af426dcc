/*
 * Opens a resource archive and serves reads of its entries. Opening reads the 64-byte trailer at
 * the end of the file, finds the directory before it and decrypts it when the key seed is
 * non-zero. It then checks the header words, magic, owner tag and check word, and builds a flat
 * entry list, per-type records and a per-type index sorted by id, all stored in the ResArchive.
 * Reads go through an EntryCursor: ReadCursor reads from the file's current position, so the file
 * must first be positioned with SeekCursor or as ReadEntryContent does. It decrypts what it reads
 * according to the entry's mode and the archive's chunk settings.
 */
#include "resutil/ResArchive.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include "resutil/ArchiveKey.h"

namespace vistello {

namespace {

namespace L = archive_layout;

// Seeks the archive's file; false when the file refuses the position.
bool SeekFile(ResArchive& archive, std::int64_t position) {
  // Negative positions are rejected before the cast.
  if (position < 0) return false;
  const auto target = static_cast<std::streamoff>(position);
  try {
    // A failed seek returns -1, which never equals a valid target. Exceptions from the filebuf
    // become false.
    return archive.file->pubseekpos(target, std::ios_base::in) == std::streampos(target);
  } catch (const std::exception&) {
    return false;
  }
}

// Bytes read, or -1 when the file raised an error.
std::int64_t ReadFile(ResArchive& archive, void* buffer, std::int64_t count) {
  // A non-positive count reads nothing and returns 0.
  if (count <= 0) return 0;
  try {
    // sgetn can return fewer bytes than asked near the end of the file, so callers compare the
    // result with the count they wanted.
    return archive.file->sgetn(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
  } catch (const std::exception&) {
    return -1;
  }
}

std::string ResolvePath(const std::string& path, const std::string& programFile) {
  // An empty path stands for the program file itself.
  if (path.empty()) return programFile;
  const std::filesystem::path p(path);
  // A bare file name is looked up beside the program file: "data.res" with programFile
  // "/opt/app/run" becomes "/opt/app/data.res". A path with any directory part is used as given.
  if (!p.has_parent_path() && !programFile.empty()) {
    return (std::filesystem::path(programFile).parent_path() / p).string();
  }
  return path;
}

// The 48-bit stored size is a 32-bit low part plus a 16-bit high part: low 0x10 and high 1 give
// 0x100000010.
DirEntry ParseDirEntry(const std::uint8_t* p) {
  DirEntry e;
  e.id = LoadU32(p + L::kEntryId);
  e.offset = static_cast<std::int64_t>(LoadU64(p + L::kEntryOffset));
  e.storedSize = LoadU32(p + L::kEntryStoredSizeLow) | std::uint64_t{LoadU16(p + L::kEntryStoredSizeHigh)} << 32;
  e.flags = p[L::kEntryFlags];
  e.prefixSize = LoadU16(p + L::kEntryPrefixSize);
  e.subChunkCount = p[L::kEntrySubChunkCount];
  e.tailSize = p[L::kEntryTailSize];
  return e;
}

// OpenArchive past the point where the file is open; every failure closes it.
ResStatus OpenOpened(ResArchive& a, bool appended, std::uint32_t expectedTag, std::uint32_t expectedMagic) {
  // The trailer is the last 64 bytes of the file. A failed seek to the end yields -1, which makes
  // the position negative.
  const std::int64_t trailerPos = a.file->pubseekoff(0, std::ios_base::end, std::ios_base::in) - kTrailerSize;
  // 56 is the archive header plus the directory header (28 + 28), the least that can sit before
  // the trailer.
  if (trailerPos < 56) return kStatusBadArchive;
  std::uint8_t trailer[kTrailerSize];
  if (!SeekFile(a, trailerPos) || ReadFile(a, trailer, kTrailerSize) != kTrailerSize) return kStatusShortRead;
  const std::uint32_t keySeed = LoadU32(trailer + L::kTrailerKeySeed);
  const std::uint32_t checkWord = LoadU32(trailer + L::kTrailerCheckWord);
  const std::uint8_t layout = trailer[L::kTrailerLayout];
  std::uint32_t ownerTag = LoadU32(trailer + L::kTrailerOwnerTag);
  std::uint32_t magic = LoadU32(trailer + L::kTrailerMagic);
  const std::uint64_t dirSize = LoadU64(trailer + L::kTrailerDirSize);

  // dirSize covers only the type records and entry tables; the 28-byte directory header comes
  // before them.
  if (static_cast<std::uint64_t>(trailerPos) < dirSize) return kStatusBadArchive;
  // For example, trailerPos 1000 and dirSize 100 put the directory header at 1000 - 100 - 28 =
  // 872.
  const std::int64_t dirPos = trailerPos - static_cast<std::int64_t>(dirSize) - kDirectoryHeaderSize;
  // A negative dirPos fails here, because SeekFile rejects negative positions.
  if (!SeekFile(a, dirPos)) return kStatusShortRead;  // the block would start before the file

  // For example, layout 0x09 has bits 2-4 equal to 2, giving a chunk of 256 << 2 = 1024 and a mask
  // of 1023. Its bits 0-1 equal 1, giving a period mask of (2 << 1) - 1 = 3.
  a.chunkSize = L::ChunkSize(layout);
  a.chunkMask = a.chunkSize - 1;
  a.periodMask = L::PeriodMask(layout);

  // A zero key seed means neither the directory nor any content is enciphered. Counter mode is set
  // only when SetKey returns 1.
  if (keySeed != 0) {
    const ArchiveKey key = DeriveArchiveKey(static_cast<std::int32_t>(keySeed));
    if (SetKey(&a.keyState, 1, 256, key.key.data()) == 1) SetMode(&a.cipherState, kAesModeCounter, key.counterBase.data());
  }

  // This guards the conversion to size_t where size_t is narrower than 64 bits.
  if (dirSize > std::numeric_limits<std::size_t>::max() - kDirectoryHeaderSize) return kStatusNoMemory;
  const std::size_t blockSize = static_cast<std::size_t>(dirSize) + kDirectoryHeaderSize;
  std::unique_ptr<std::uint8_t[]> dir(new (std::nothrow) std::uint8_t[blockSize]);
  if (!dir) return kStatusNoMemory;
  if (ReadFile(a, dir.get(), static_cast<std::int64_t>(blockSize)) != static_cast<std::int64_t>(blockSize)) {
    return kStatusShortRead;
  }
  // The stream decryptions run in a fixed order: the directory header, then type record 0, its
  // entry table, type record 1, and so on. Data must be enciphered in that same order even though
  // the file stores all records before all tables.
  if (keySeed != 0) CtrStream(&a.cipherState, &a.keyState, dir.get(), kDirectoryHeaderSize, dir.get());
  const std::uint64_t dataSize = LoadU64(dir.get() + L::kDirDataSize);
  const std::uint32_t typeCount = LoadU32(dir.get() + L::kDirTypeCount);

  // The data area lies directly before the directory header.
  if (dataSize > static_cast<std::uint64_t>(dirPos)) return kStatusBadArchive;
  const std::int64_t dataStart = dirPos - static_cast<std::int64_t>(dataSize);
  if (dataStart < kArchiveHeaderSize) return kStatusBadArchive;
  // Bytes before the archive header, such as an archive appended to the program, force the
  // check-word test below.
  if (dataStart > kArchiveHeaderSize) appended = true;

  std::uint8_t header[kArchiveHeaderSize];
  if (!SeekFile(a, dataStart - kArchiveHeaderSize) || ReadFile(a, header, kArchiveHeaderSize) != kArchiveHeaderSize) {
    return kStatusShortRead;
  }
  const std::uint32_t h0 = LoadU32(header + L::kHeaderWord0), h8 = LoadU32(header + L::kHeaderWord8),
                      h16 = LoadU32(header + L::kHeaderWord16), h24 = LoadU32(header + L::kHeaderWord24);
  // With a check word, the trailer stores the magic XORed with header words 8 and 24, and the
  // owner tag XORed with words 16 and 0.
  if (checkWord != 0) {
    magic ^= h8 ^ h24;
    ownerTag ^= h16 ^ h0;
  }
  if (magic != expectedMagic || ownerTag != expectedTag) return kStatusBadArchive;
  if (appended) {
    if (checkWord == 0) return kStatusBadArchive;
    // The two masks are disjoint and together cover all 32 bits, so each bit of seed2 comes from
    // exactly one of H8 and H16. The check word must then be what CheckWordFor regenerates from
    // seed2.
    const std::uint32_t seed2 = ((checkWord ^ h8) & L::kCheckMaskA) | ((checkWord ^ h16) & L::kCheckMaskB);
    if (CheckWordFor(static_cast<std::int32_t>(seed2)) != checkWord) return kStatusBadArchive;
  }

  // The directory must hold its type records and entry tables, and every entry
  // must lie inside the data area, before anything is decrypted or trusted.
  std::uint8_t* body = dir.get() + kDirectoryHeaderSize;
  // The product is taken in 64 bits, so a 32-bit count times 12 cannot overflow. The condition
  // used <= dirSize holds from here on, so dirSize - used below cannot wrap.
  if (std::uint64_t{typeCount} * kTypeRecordSize > dirSize) return kStatusBadArchive;
  std::uint64_t used = std::uint64_t{typeCount} * kTypeRecordSize;
  std::vector<TypeRecord> types;
  std::vector<DirEntry> entries;
  try {
    types.resize(typeCount);
    // The entry tables start after all the type records and follow one another in type order.
    std::uint8_t* table = body + used;
    for (std::uint32_t i = 0; i < typeCount; ++i) {
      std::uint8_t* record = body + std::size_t{i} * kTypeRecordSize;
      if (keySeed != 0) CtrStream(&a.cipherState, &a.keyState, record, kTypeRecordSize, record);
      const std::uint32_t entryCount = LoadU32(record + L::kTypeEntryCount);
      const std::uint64_t tableSize = std::uint64_t{entryCount} * kDirEntrySize;
      // Each entry table is bounds-checked before it is decrypted.
      if (tableSize > dirSize - used) return kStatusBadArchive;
      if (keySeed != 0) CtrStream(&a.cipherState, &a.keyState, table, static_cast<std::int64_t>(tableSize), table);
      types[i].fourcc = LoadU32(record + L::kTypeFourcc);
      types[i].entryCount = entryCount;
      // firstEntry indexes the flat entries vector, and a type's entries are contiguous in it.
      types[i].firstEntry = static_cast<std::uint32_t>(entries.size());
      for (std::uint32_t e = 0; e < entryCount; ++e) {
        const DirEntry entry = ParseDirEntry(table + std::size_t{e} * kDirEntrySize);
        // Each entry must lie inside the data area. The subtraction form avoids overflow when
        // offset plus size is checked against dataSize.
        if (entry.offset < 0 || static_cast<std::uint64_t>(entry.offset) > dataSize ||
            entry.storedSize > dataSize - static_cast<std::uint64_t>(entry.offset)) {
          return kStatusBadArchive;
        }
        entries.push_back(entry);
      }
      table += tableSize;
      used += tableSize;
    }
  } catch (const std::bad_alloc&) {
    return kStatusNoMemory;
  }

  // For each type, byId holds that type's local entry indices ordered by id. Ties break by index,
  // which makes std::sort's unstable result deterministic and puts the earliest duplicate first.
  std::vector<std::uint32_t> byId;
  try {
    byId.resize(entries.size());
  } catch (const std::bad_alloc&) {
    return kStatusNoMemory;
  }
  for (const TypeRecord& type : types) {
    std::uint32_t* slice = byId.data() + type.firstEntry;
    const DirEntry* first = entries.data() + type.firstEntry;
    for (std::uint32_t i = 0; i < type.entryCount; ++i) slice[i] = i;
    std::sort(slice, slice + type.entryCount, [first](std::uint32_t l, std::uint32_t r) {
      return first[l].id != first[r].id ? first[l].id < first[r].id : l < r;
    });
  }

  // The archive's fields are filled only after every check has passed; on any failure above,
  // OpenArchive closes the archive.
  a.keySeed = keySeed;
  a.ownerTag = ownerTag;
  a.magic = magic;
  a.dataStart = dataStart;
  a.types = std::move(types);
  a.entries = std::move(entries);
  a.byId = std::move(byId);
  a.open = true;
  return kStatusOk;
}

const TypeRecord* TypeAt(const ResArchive& a, int t) {
  if (t < 0 || static_cast<std::size_t>(t) >= a.types.size()) return nullptr;
  return &a.types[static_cast<std::size_t>(t)];
}

// 0 with `entry` set, or the negative result for the look-up.
int Locate(const ResArchive& a, int t, int e, const DirEntry*& entry) {
  if (!a.open) return kResultNotOpen;
  const TypeRecord* type = TypeAt(a, t);
  if (type == nullptr) return kResultTypeRange;
  if (e < 0 || static_cast<std::uint32_t>(e) >= type->entryCount) return kResultEntryRange;
  entry = &a.entries[std::size_t{type->firstEntry} + static_cast<std::size_t>(e)];
  return 0;
}

// File position of content byte 0. Open archives only hold entries inside the
// data area, but a cursor is the caller's copy, so check before adding.
bool ContentStart(const ResArchive& a, const DirEntry& entry, std::int64_t& start) {
  // prefixSize is at most 0xFFFF, so subtracting it in advance keeps the sum below from
  // overflowing.
  if (entry.offset < 0 || entry.offset > std::numeric_limits<std::int64_t>::max() - a.dataStart - 0xFFFF) {
    return false;
  }
  start = a.dataStart + entry.offset + entry.prefixSize;
  return true;
}

void Decrypt(ResArchive& a, std::uint8_t* data, std::uint64_t position, std::uint32_t count) {
  // The low 32 bits of the content offset select the keystream position, so decryption can start
  // at any byte and data is transformed in place.
  CtrAt(&a.cipherState, &a.keyState, data, static_cast<std::uint32_t>(position), count, data);
}

}  // namespace

ResArchive::ResArchive() = default;
ResArchive::~ResArchive() = default;

ResStatus OpenArchive(ResArchive& archive, const std::string& path, std::uint32_t expectedTag,
                      std::uint32_t expectedMagic, const std::string& programFile) {
  // The program's own file only ever carries an appended archive.
  const bool appended = path.empty();
  const std::string resolved = ResolvePath(path, programFile);
  std::error_code ec;
  if (resolved.empty() || !std::filesystem::exists(resolved, ec)) return kStatusNoFile;
  // A missing file returns before this point and leaves a previously open archive untouched. A
  // directory, or a file that cannot be opened, returns after the archive has already been closed.
  CloseArchive(archive);
  if (std::filesystem::is_directory(resolved, ec)) return kStatusNotOpen;
  auto file = std::make_unique<std::filebuf>();
  if (!file->open(resolved, std::ios_base::in | std::ios_base::binary)) return kStatusNotOpen;
  archive.file = std::move(file);
  const ResStatus status = OpenOpened(archive, appended, expectedTag, expectedMagic);
  if (status != kStatusOk) {
    CloseArchive(archive);
    return status;
  }
  archive.path = resolved;
  return kStatusOk;
}

// Clears every table and sets open to false, so every later look-up reports not open until a
// successful OpenArchive. shrink_to_fit releases the tables' memory.
void CloseArchive(ResArchive& archive) {
  archive.file.reset();
  archive.open = false;
  archive.types.clear();
  archive.types.shrink_to_fit();
  archive.entries.clear();
  archive.entries.shrink_to_fit();
  archive.byId.clear();
  archive.byId.shrink_to_fit();
  archive.lastError = kStatusOk;
  archive.dataStart = 0;
  archive.ownerTag = 0;
  archive.magic = 0;
  archive.path.clear();
}

ResStatus ReleaseArchive(ResArchive& archive) {
  CloseArchive(archive);
  return kStatusOk;
}

// A linear scan: when two types share a tag, the first one wins.
int FindType(const ResArchive& archive, std::uint32_t fourcc) {
  if (!archive.open) return kResultNotOpen;
  for (std::size_t i = 0; i < archive.types.size(); ++i) {
    if (archive.types[i].fourcc == fourcc) return static_cast<int>(i);
  }
  return kResultNotFound;
}

// A binary search over the type's slice of byId. It returns a local entry index for use with the
// other calls, and the lowest such index when ids repeat.
int FindEntry(const ResArchive& archive, int typeIndex, std::uint32_t id) {
  if (!archive.open) return kResultNotOpen;
  const TypeRecord* type = TypeAt(archive, typeIndex);
  if (type == nullptr) return kResultTypeRange;
  const DirEntry* first = archive.entries.data() + type->firstEntry;
  const std::uint32_t* begin = archive.byId.data() + type->firstEntry;
  const std::uint32_t* end = begin + type->entryCount;
  const std::uint32_t* at =
      std::lower_bound(begin, end, id, [first](std::uint32_t slot, std::uint32_t want) { return first[slot].id < want; });
  // Entries past what an int can index are out of reach, as before.
  if (at == end || first[*at].id != id || *at >= static_cast<std::uint32_t>(INT32_MAX)) return kResultNotFound;
  return static_cast<int>(*at);
}

std::int64_t EntryContentSize(const ResArchive& archive, int typeIndex, int entryIndex) {
  const DirEntry* entry = nullptr;
  const int r = Locate(archive, typeIndex, entryIndex, entry);
  // The return value is either the look-up's negative code or the entry's content size, so callers
  // test for a negative value first.
  return r != 0 ? r : entry->ContentSize();
}

const DirEntry* GetEntry(ResArchive& archive, int typeIndex, int entryIndex) {
  const DirEntry* entry = nullptr;
  const int r = Locate(archive, typeIndex, entryIndex, entry);
  if (r != 0) {
    // lastError is set only on failure; a successful look-up leaves it as it was.
    archive.lastError = StatusOf(r);
    return nullptr;
  }
  return entry;
}

std::int64_t ReadEntryContent(ResArchive& archive, int typeIndex, int entryIndex, std::int64_t contentOffset,
                              void* buffer, std::int64_t length) {
  const DirEntry* entry = nullptr;
  const int r = Locate(archive, typeIndex, entryIndex, entry);
  if (r != 0) return r;
  if (contentOffset < 0) return kResultBadOffset;
  const std::int64_t size = entry->ContentSize();
  if (size < 0) return kResultNegativeSize;
  // A null buffer turns the call into a size query.
  if (buffer == nullptr) return size;
  if (contentOffset > size) return kResultBadOffset;
  // A length of zero or less, or one past the end, is clamped to the rest: size 100 at offset 40
  // reads 60 bytes.
  if (length <= 0 || length > size - contentOffset) length = size - contentOffset;
  if (length == 0) return 0;
  // ReadCursor reads from the file's current position, so the file is positioned at the same
  // content offset as the local cursor before reading.
  EntryCursor cursor{*entry, contentOffset};
  std::int64_t start = 0;
  if (!ContentStart(archive, *entry, start) || !SeekFile(archive, start + contentOffset)) return kResultFileError;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < length) {
    // Pieces of at most 1 << 30 bytes keep each request within ReadCursor's unsigned count and its
    // int32 result.
    const auto piece = static_cast<std::uint32_t>(std::min<std::int64_t>(length - done, 1 << 30));
    const std::int32_t got = ReadCursor(archive, cursor, out + done, piece);
    if (got < 0) return kResultFileError;
    if (got == 0) break;
    done += got;
    // A short piece means the file or the content ran out, so the loop stops and the result
    // becomes the short-read code.
    if (static_cast<std::uint32_t>(got) != piece) break;
  }
  return done == length ? length : std::int64_t{kResultShortRead};
}

std::unique_ptr<std::uint8_t[]> LoadEntry(ResArchive& archive, int typeIndex, int entryIndex) {
  const DirEntry* entry = nullptr;
  const int r = Locate(archive, typeIndex, entryIndex, entry);
  if (r != 0) {
    archive.lastError = StatusOf(r);
    return nullptr;
  }
  archive.lastError = kStatusOk;
  // storedSize sizes the buffer, with at least one byte so that an empty entry still returns a
  // non-null buffer. ReadEntryContent clamps the read to the content size.
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[std::max<std::uint64_t>(entry->storedSize, 1)]);
  if (!buffer) {
    archive.lastError = kStatusNoMemory;
    return nullptr;
  }
  const std::int64_t got = ReadEntryContent(archive, typeIndex, entryIndex, 0, buffer.get(),
                                            static_cast<std::int64_t>(entry->storedSize));
  if (got < 0) {
    archive.lastError = StatusOf(got);
    return nullptr;
  }
  return buffer;
}

ResStatus ReadSubChunk(ResArchive& archive, int typeIndex, int entryIndex, void* buffer, std::uint32_t tag) {
  return ReadSubChunk(archive, typeIndex, entryIndex, buffer, tag, nullptr);
}

ResStatus ReadSubChunk(ResArchive& archive, int typeIndex, int entryIndex, void* buffer, std::uint32_t tag,
                       std::uint32_t* dataLength) {
  if (!archive.open) return kStatusNotOpen;
  if (buffer == nullptr) return kStatusBadArgument;
  const DirEntry* entry = nullptr;
  const int r = Locate(archive, typeIndex, entryIndex, entry);
  if (r != 0) return StatusOf(r);
  // The sub-chunks fill the entry's prefix, which begins at the entry's offset in the data area,
  // before content byte 0.
  if (entry->subChunkCount == 0 || entry->prefixSize == 0) return kStatusNoSubChunk;
  const std::int64_t areaStart = archive.dataStart + entry->offset;
  if (!SeekFile(archive, areaStart)) return kStatusFileError;
  // Sub-chunks never reach past the sub-chunk area.
  const std::int64_t areaSize = entry->prefixSize;
  std::int64_t at = 0;
  for (std::uint8_t i = 0; i < entry->subChunkCount; ++i) {
    // Each header is 8 bytes: a tag, a one-byte length and a one-byte pad. Neither a header nor
    // its data may pass prefixSize.
    if (at + kSubChunkHeaderSize > areaSize) return kStatusNoSubChunk;
    std::uint8_t header[kSubChunkHeaderSize];
    const std::int64_t got = ReadFile(archive, header, kSubChunkHeaderSize);
    if (got < 0) return kStatusFileError;
    if (got != kSubChunkHeaderSize) return kStatusShortRead;
    at += kSubChunkHeaderSize;
    const std::uint8_t length = header[L::kSubChunkLength];
    const std::uint8_t pad = header[L::kSubChunkPad];
    if (at + length > areaSize) return kStatusNoSubChunk;
    if (LoadU32(header + L::kSubChunkTag) == tag) {
      // The length is one byte, so the buffer must hold up to 255 bytes.
      const std::int64_t n = ReadFile(archive, buffer, length);
      if (n < 0) return kStatusFileError;
      if (n != length) return kStatusShortRead;
      if (dataLength != nullptr) *dataLength = length;
      return kStatusOk;
    }
    at += length + pad;
    // The data and pad are skipped with an explicit seek: with length 5 and pad 3, the next header
    // sits 16 bytes after this header's start.
    if (!SeekFile(archive, areaStart + at)) return kStatusFileError;
  }
  return kStatusNoSubChunk;
}

ResStatus ListSubChunks(ResArchive& archive, int typeIndex, int entryIndex, std::vector<std::uint32_t>& tags) {
  tags.clear();
  if (!archive.open) return kStatusNotOpen;
  const DirEntry* entry = nullptr;
  const int r = Locate(archive, typeIndex, entryIndex, entry);
  if (r != 0) return StatusOf(r);
  const std::int64_t areaStart = archive.dataStart + entry->offset;
  std::int64_t at = 0;
  // Unlike ReadSubChunk, a header or data running past the prefix ends the list quietly, with
  // kStatusOk and the tags found so far. A zero prefixSize yields an empty list.
  for (std::uint8_t i = 0; i < entry->subChunkCount; ++i) {
    if (at + kSubChunkHeaderSize > entry->prefixSize) break;
    std::uint8_t header[kSubChunkHeaderSize];
    if (!SeekFile(archive, areaStart + at)) return kStatusFileError;
    if (ReadFile(archive, header, kSubChunkHeaderSize) != kSubChunkHeaderSize) return kStatusShortRead;
    at += kSubChunkHeaderSize;
    if (at + header[L::kSubChunkLength] > entry->prefixSize) break;
    tags.push_back(LoadU32(header + L::kSubChunkTag));
    at += header[L::kSubChunkLength] + header[L::kSubChunkPad];
  }
  return kStatusOk;
}

std::int64_t SeekCursor(ResArchive& archive, EntryCursor& cursor, std::int64_t contentOffset) {
  if (!archive.file) return kResultFileNotOpen;
  const std::int64_t size = cursor.entry.ContentSize();
  if (size < 0) return kResultNegativeSize;
  // An offset equal to the size is allowed and places the cursor at the end.
  if (contentOffset < 0 || contentOffset > size) return kResultSeekOutside;
  std::int64_t start = 0;
  cursor.position = contentOffset;
  if (!ContentStart(archive, cursor.entry, start) || start > std::numeric_limits<std::int64_t>::max() - contentOffset ||
      !SeekFile(archive, start + contentOffset)) {
    // On failure the cursor goes back to 0, and kResultNotFound is returned instead of a position.
    cursor.position = 0;
    return kResultNotFound;
  }
  return start + contentOffset;
}

std::int32_t ReadCursor(ResArchive& archive, EntryCursor& cursor, void* buffer, std::uint32_t count) {
  if (!archive.file || buffer == nullptr) return -1;
  const std::int64_t size = cursor.entry.ContentSize();
  std::int64_t p = cursor.position;
  if (p < 0) return -1;
  const std::int64_t left = size > p ? size - p : 0;
  // The count is clamped to the content left and to INT32_MAX, so the int32 result cannot
  // overflow. At or past the end, nothing is read.
  count = static_cast<std::uint32_t>(std::min<std::int64_t>({std::int64_t{count}, left, INT32_MAX}));
  auto* out = static_cast<std::uint8_t*>(buffer);
  // An archive with a zero key seed is read as plain in every mode.
  const int mode = archive.keySeed == 0 ? 0 : cursor.entry.Mode();

  if (mode != 2) {
    const std::int64_t got = ReadFile(archive, out, count);
    if (got < 0) return -1;
    const auto n = static_cast<std::uint32_t>(got);
    if (mode == 3) {
      Decrypt(archive, out, static_cast<std::uint64_t>(p), n);
    } else if (mode == 1 && p < kModeOneSpan) {
      Decrypt(archive, out, static_cast<std::uint64_t>(p), std::min<std::uint32_t>(n, static_cast<std::uint32_t>(kModeOneSpan - p)));
    }
    cursor.position += n;
    return static_cast<std::int32_t>(n);
  }

  std::uint32_t total = 0;
  std::uint32_t remaining = count;
  while (remaining != 0) {
    // Mode 2 reads in pieces that never cross a chunk boundary, and only chunks whose index ANDed
    // with periodMask is zero are deciphered. With 1024-byte chunks and mask 3, chunks 0, 4, 8 and
    // so on are deciphered. At p = 1000 with count 100, 24 bytes of chunk 0 are deciphered and the
    // next 76 bytes are read plain.
    const std::uint32_t piece = std::min<std::uint32_t>(remaining, archive.chunkSize - (static_cast<std::uint64_t>(p) & archive.chunkMask));
    const std::uint64_t chunk = static_cast<std::uint64_t>(p) / archive.chunkSize;
    const std::int64_t got = ReadFile(archive, out + total, piece);
    if (got < 0) return -1;
    const auto n = static_cast<std::uint32_t>(got);
    if ((chunk & archive.periodMask) == 0) Decrypt(archive, out + total, static_cast<std::uint64_t>(p), n);
    p += n;
    cursor.position += n;
    total += n;
    // A short piece ends the read, and the total so far is returned.
    if (n != piece) break;
    remaining -= piece;
  }
  return static_cast<std::int32_t>(total);
}

}  // namespace vistello
