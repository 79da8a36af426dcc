/*
 * Lays out a resource archive in memory and writes it to disk, either alone or behind another
 * file. AddType and AddEntry collect types and their entries. Build then emits, in order, a zeroed
 * header area, each entry's sub-chunks, content and tail, and the directory: a header, one record
 * per type and one entry table per type. It then fills the header words and appends a trailer.
 * When keySeed is non-zero, content is enciphered by entry mode and each directory piece through
 * the shared cipher state. WriteArchiveFile joins the optional prefix file's bytes with the
 * archive and replaces the target whole.
 */
#include "resutil/writer/ArchiveWriter.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/FileIo.h"
#include "resutil/Aes.h"
#include "resutil/ArchiveKey.h"
#include "resutil/Bytes.h"
#include "resutil/SubtractiveRandom.h"

namespace vistello {

namespace {

namespace L = archive_layout;

// Key schedule plus counter-mode state; Build fills it only when keySeed is non-zero, and every
// use below checks keySeed first.
struct Cipher {
  AesKeyState key;
  AesCipherState cipher;
};

// Enciphers a content piece as the entry mode says.
void EncipherContent(const Cipher& c, int mode, std::uint32_t chunkSize, std::uint32_t periodMask,
                     std::uint8_t* data, std::size_t size) {
  // Mode 1 enciphers only the first kModeOneSpan bytes, or the whole piece if shorter; mode 3
  // enciphers everything; mode 0 leaves the bytes plain. Mode 2 enciphers chunks whose index ANDed
  // with periodMask is 0: with chunks of 2048 and mask 1, a 5000-byte piece has chunk 0 (bytes
  // 0-2047) and chunk 2 (bytes 4096-4999) enciphered, and chunk 1 plain.
  switch (mode) {
    case 1:
      CtrAt(&c.cipher, &c.key, data, 0, static_cast<std::uint32_t>(std::min<std::size_t>(size, kModeOneSpan)), data);
      break;
    case 2:
      for (std::size_t at = 0; at < size; at += chunkSize) {
        if (((at / chunkSize) & periodMask) != 0) continue;
        const std::size_t n = std::min<std::size_t>(chunkSize, size - at);
        // The chunk's offset within the content is passed as the position argument, where modes 1
        // and 3 pass 0 for the start.
        CtrAt(&c.cipher, &c.key, data + at, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(n), data + at);
      }
      break;
    case 3:
      CtrAt(&c.cipher, &c.key, data, 0, static_cast<std::uint32_t>(size), data);
      break;
    default:
      break;
  }
}

}  // namespace

ArchiveWriter::ArchiveWriter(ArchiveWriterOptions options) : options_(options) {}

// The returned index is the type's position in types_, which AddEntry checks against; later
// AddType calls never move earlier types.
int ArchiveWriter::AddType(std::uint32_t fourcc) {
  types_.push_back(Type{fourcc, {}});
  return static_cast<int>(types_.size() - 1);
}

// The index is checked before anything is appended, so a bad index leaves the writer unchanged.
int ArchiveWriter::AddEntry(int typeIndex, ArchiveEntry entry) {
  if (typeIndex < 0 || static_cast<std::size_t>(typeIndex) >= types_.size()) {
    throw std::invalid_argument("archive writer: no such type index");
  }
  auto& entries = types_[static_cast<std::size_t>(typeIndex)].entries;
  entries.push_back(std::move(entry));
  return static_cast<int>(entries.size() - 1);
}

std::vector<std::uint8_t> ArchiveWriter::Build() const {
  const ArchiveWriterOptions& o = options_;
  // Both values come from the layout bits: layout 0x11 gives chunk exponent 4 (chunks of 4096) and
  // period exponent 1 (mask 3), so only every fourth chunk of a mode-2 entry is enciphered.
  const std::uint32_t chunkSize = L::ChunkSize(o.layout);
  const std::uint32_t periodMask = L::PeriodMask(o.layout);
  Cipher cipher;
  if (o.keySeed != 0) {
    const ArchiveKey key = DeriveArchiveKey(static_cast<std::int32_t>(o.keySeed));
    SetKey(&cipher.key, 1, 256, key.key.data());
    SetMode(&cipher.cipher, kAesModeCounter, key.counterBase.data());
  }
  SubtractiveRandom noise;
  // A zero option becomes 1, so the noise never comes from the clock-based seed 0 and the output
  // stays deterministic; other seeds are masked to 30 bits, keeping them non-negative as int32.
  noise.SeedRandom(static_cast<std::int32_t>(o.noiseSeed == 0 ? 1 : o.noiseSeed & 0x3FFFFFFF));
  auto noiseWord = [&noise] {
    // Each call consumes two draws, so the number and order of noiseWord calls below fixes every
    // later header word and seed2.
    return static_cast<std::uint32_t>(noise.Draw()) ^ (static_cast<std::uint32_t>(noise.Draw()) << 16);
  };

  // The header area is reserved zeroed and overwritten at the end; entry offsets are stored
  // relative to its end.
  std::vector<std::uint8_t> out(kArchiveHeaderSize, 0);

  // Data area; directory entries collected alongside.
  std::vector<std::vector<std::uint8_t>> tables;
  for (const Type& type : types_) {
    std::vector<std::uint8_t> table(type.entries.size() * kDirEntrySize, 0);
    for (std::size_t e = 0; e < type.entries.size(); ++e) {
      const ArchiveEntry& entry = type.entries[e];
      // These checks run mid-build; a throw discards the local buffer, so nothing partial escapes.
      if (entry.mode > 3) throw std::invalid_argument("archive writer: mode must be 0-3");
      if (entry.subChunks.size() > 255) throw std::invalid_argument("archive writer: more than 255 sub-chunks");
      if (entry.tail.size() > 255) throw std::invalid_argument("archive writer: tail over 255 bytes");
      const std::size_t entryStart = out.size();
      for (const ArchiveSubChunk& sub : entry.subChunks) {
        if (sub.data.size() > 255) throw std::invalid_argument("archive writer: sub-chunk data over 255 bytes");
        std::uint8_t header[kSubChunkHeaderSize] = {};
        StoreU32(header + L::kSubChunkTag, sub.tag);
        header[L::kSubChunkLength] = static_cast<std::uint8_t>(sub.data.size());
        header[L::kSubChunkPad] = sub.padLength;
        out.insert(out.end(), header, header + kSubChunkHeaderSize);
        out.insert(out.end(), sub.data.begin(), sub.data.end());
        out.insert(out.end(), sub.padLength, 0);
      }
      // Counts sub-chunk headers, data and padding: one sub-chunk with 2 data bytes and padLength
      // 2 gives kSubChunkHeaderSize + 4.
      const std::size_t prefixSize = out.size() - entryStart;
      if (prefixSize > 0xFFFF) throw std::invalid_argument("archive writer: sub-chunk area over 65535 bytes");
      const std::size_t contentStart = out.size();
      out.insert(out.end(), entry.content.begin(), entry.content.end());
      // Content is enciphered in place after being copied into out; sub-chunks and tail stay
      // plain.
      if (o.keySeed != 0) {
        EncipherContent(cipher, entry.mode, chunkSize, periodMask, out.data() + contentStart, entry.content.size());
      }
      out.insert(out.end(), entry.tail.begin(), entry.tail.end());
      const std::uint64_t storedSize = out.size() - entryStart;

      std::uint8_t* d = table.data() + e * kDirEntrySize;
      StoreU32(d + L::kEntryId, entry.id);
      StoreU64(d + L::kEntryOffset, entryStart - kArchiveHeaderSize);
      // The stored size covers prefix, content and tail, split into a low 32-bit and a high 16-bit
      // field.
      StoreU32(d + L::kEntryStoredSizeLow, static_cast<std::uint32_t>(storedSize));
      StoreU16(d + L::kEntryStoredSizeHigh, static_cast<std::uint16_t>(storedSize >> 32));
      d[L::kEntryFlags] = entry.mode;
      StoreU16(d + L::kEntryPrefixSize, static_cast<std::uint16_t>(prefixSize));
      d[L::kEntrySubChunkCount] = static_cast<std::uint8_t>(entry.subChunks.size());
      d[L::kEntryTailSize] = static_cast<std::uint8_t>(entry.tail.size());
    }
    tables.push_back(std::move(table));
  }
  const std::uint64_t dataSize = out.size() - kArchiveHeaderSize;

  // Directory: header, type records, entry tables; each piece its own stream.
  auto encipher = [&](std::uint8_t* p, std::size_t n) {
    if (o.keySeed != 0) CtrStream(&cipher.cipher, &cipher.key, p, static_cast<std::int64_t>(n), p);
  };
  std::uint8_t dirHeader[kDirectoryHeaderSize] = {};
  StoreU64(dirHeader + L::kDirDataSize, dataSize);
  StoreU32(dirHeader + L::kDirTypeCount, static_cast<std::uint32_t>(types_.size()));
  encipher(dirHeader, sizeof dirHeader);
  out.insert(out.end(), dirHeader, dirHeader + sizeof dirHeader);
  // Counts type records and entry tables but not the directory header; the trailer stores this
  // sum.
  std::uint64_t dirSize = 0;
  for (const Type& type : types_) {
    std::uint8_t record[kTypeRecordSize] = {};
    StoreU32(record + L::kTypeFourcc, type.fourcc);
    StoreU32(record + L::kTypeEntryCount, static_cast<std::uint32_t>(type.entries.size()));
    encipher(record, sizeof record);
    out.insert(out.end(), record, record + sizeof record);
    dirSize += kTypeRecordSize;
  }
  for (auto& table : tables) {
    encipher(table.data(), table.size());
    out.insert(out.end(), table.begin(), table.end());
    dirSize += table.size();
  }

  // Archive header and trailer. With a check word, H8 and H16 carry the bits of
  // seed2 (the check word XOR seed2 under complementary masks).
  std::uint32_t h[L::kHeaderWords];
  // Every header word starts as noise before word 0 takes the magic; seed2 below is drawn only
  // after these words.
  for (auto& w : h) w = noiseWord();
  h[L::kHeaderWord0 / 4] = kArchiveMagic;
  std::uint32_t checkWord = 0;
  std::uint32_t storedTag = o.ownerTag;
  std::uint32_t storedMagic = o.magic;
  if (o.checkWord) {
    // Kept to 30 bits and never 0 before it is passed to CheckWordFor.
    std::uint32_t seed2 = noiseWord() & 0x3FFFFFFF;
    if (seed2 == 0) seed2 = 1;
    checkWord = CheckWordFor(static_cast<std::int32_t>(seed2));
    h[L::kHeaderWord8 / 4] = ((checkWord ^ seed2) & L::kCheckMaskA) | (h[L::kHeaderWord8 / 4] & L::kCheckMaskB);
    h[L::kHeaderWord16 / 4] = ((checkWord ^ seed2) & L::kCheckMaskB) | (h[L::kHeaderWord16 / 4] & L::kCheckMaskA);
    // XORing the stored value with the same two header words gives back the option's magic;
    // storedTag works the same way with words 16 and 0.
    storedMagic = o.magic ^ h[L::kHeaderWord8 / 4] ^ h[L::kHeaderWord24 / 4];
    storedTag = o.ownerTag ^ h[L::kHeaderWord16 / 4] ^ h[L::kHeaderWord0 / 4];
  }
  // Overwrites the zeroed header area reserved at the start.
  for (std::size_t i = 0; i < L::kHeaderWords; ++i) StoreU32(out.data() + 4 * i, h[i]);

  std::uint8_t trailer[kTrailerSize] = {};
  StoreU32(trailer + L::kTrailerKeySeed, o.keySeed);
  StoreU32(trailer + L::kTrailerCheckWord, checkWord);
  trailer[L::kTrailerLayout] = o.layout;
  StoreU32(trailer + L::kTrailerOwnerTag, storedTag);
  StoreU32(trailer + L::kTrailerMagic, storedMagic);
  StoreU64(trailer + L::kTrailerDirSize, dirSize);
  out.insert(out.end(), trailer, trailer + kTrailerSize);
  return out;
}

bool WriteArchiveFile(const std::string& path, const std::vector<std::uint8_t>& archive,
                      const std::string& prefixFile, std::string* error) {
  // Records the reason only when the caller gave an error string, and always returns false.
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  std::string bytes;
  std::optional<std::uint32_t> permissions;
  // With no prefix file, bytes holds only the archive and permissions stays empty.
  if (!prefixFile.empty()) {
    if (platform::ReadWholeFile(prefixFile, kMaxToolInputSize, bytes) != platform::ReadStatus::Ok) {
      return fail("cannot read " + prefixFile);
    }
    std::error_code ec;
    const auto perms = std::filesystem::status(prefixFile, ec).permissions();
    if (ec) return fail(prefixFile + ": " + ec.message());
    // Keeps the permission bits, including setuid, setgid and sticky, so an appended program keeps
    // its mode.
    permissions = static_cast<std::uint32_t>(perms) & 07777;
  }
  // The archive goes after the prefix bytes, so the trailer ends the file.
  bytes.append(reinterpret_cast<const char*>(archive.data()), archive.size());
  if (!platform::WriteFileAtomically(path, bytes, permissions)) return fail("cannot write " + path);
  return true;
}

}  // namespace vistello
