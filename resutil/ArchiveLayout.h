// The archive's fixed layout, shared by the reader and the writer: record
// sizes, the byte offsets of the fields within them, and the check word's
// masks. Records are read and written field by field at these offsets
// (resutil/Bytes.h), never by casting a struct over bytes.
//
// File: [prefix][ArchiveHeader 28][data area][DirectoryHeader 28]
// [TypeRecord 12 x typeCount][DirEntry 24 x entries, per type in type order]
// [ArchiveTrailer 64].
#pragma once

#include <cstddef>
#include <cstdint>

namespace vistello {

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

namespace archive_layout {

// The archive header: seven 32-bit words of noise. With a check word, word 0
// holds the magic, and words 2 and 4 (bytes 8 and 16) carry seed2's bits
// under the two masks below; words 0, 2, 4 and 6 also veil the trailer's
// owner tag and magic.
inline constexpr std::size_t kHeaderWords = 7;
inline constexpr std::size_t kHeaderWord0 = 0;
inline constexpr std::size_t kHeaderWord8 = 8;
inline constexpr std::size_t kHeaderWord16 = 16;
inline constexpr std::size_t kHeaderWord24 = 24;
// seed2 = ((checkWord ^ H8) & kCheckMaskA) | ((checkWord ^ H16) & kCheckMaskB).
inline constexpr std::uint32_t kCheckMaskA = 0x6D54D8AAu;  // bits taken from H8
inline constexpr std::uint32_t kCheckMaskB = 0x92AB2755u;  // bits taken from H16

// The trailer.
inline constexpr std::size_t kTrailerKeySeed = 20;
inline constexpr std::size_t kTrailerCheckWord = 40;
inline constexpr std::size_t kTrailerLayout = 46;  // bits 0-1: period, bits 2-4: chunk size
inline constexpr std::size_t kTrailerOwnerTag = 48;
inline constexpr std::size_t kTrailerMagic = 52;
inline constexpr std::size_t kTrailerDirSize = 56;  // type records and entry tables, 64 bits

// The directory header.
inline constexpr std::size_t kDirDataSize = 8;  // 64 bits
inline constexpr std::size_t kDirTypeCount = 16;

// A type record.
inline constexpr std::size_t kTypeFourcc = 0;
inline constexpr std::size_t kTypeEntryCount = 4;

// A directory entry.
inline constexpr std::size_t kEntryId = 0;
inline constexpr std::size_t kEntryOffset = 4;          // 64 bits, from the data area's start
inline constexpr std::size_t kEntryStoredSizeLow = 12;  // 32 bits
inline constexpr std::size_t kEntryStoredSizeHigh = 16; // 16 bits
inline constexpr std::size_t kEntryFlags = 18;
inline constexpr std::size_t kEntryPrefixSize = 20;
inline constexpr std::size_t kEntrySubChunkCount = 22;
inline constexpr std::size_t kEntryTailSize = 23;

// A sub-chunk header: tag, data length, pad length.
inline constexpr std::size_t kSubChunkTag = 0;
inline constexpr std::size_t kSubChunkLength = 4;
inline constexpr std::size_t kSubChunkPad = 5;

// The cipher's chunking, from the trailer's layout byte.
constexpr std::uint32_t ChunkSize(std::uint8_t layout) { return 256u << ((layout >> 2) & 7); }
constexpr std::uint32_t PeriodMask(std::uint8_t layout) { return (2u << (layout & 3)) - 1; }

}  // namespace archive_layout
}  // namespace vistello
