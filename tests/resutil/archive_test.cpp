/*
 * Tests the archive reader by building archives with ArchiveWriter, writing them to a ScratchDir
 * and opening them with OpenArchive. The round trips cover every mode, key seed and layout byte,
 * comparing reads against the plain content and checking the stored bytes against the fixture
 * Keystream to prove which ranges are enciphered. The other tests cover open-time layout
 * arithmetic, rejection of patched trailers and directories, check-word rules, path resolution and
 * close. After that come type and entry look-ups, bounded content reads, sub-chunks, cursor seeks
 * and reads, negative content sizes, and the mapping of results to status codes.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "ArchiveFixture.h"
#include "resutil/ResArchive.h"
#include "resutil/writer/ArchiveWriter.h"

namespace vistello {
namespace {

using namespace vistello::testing;

const std::uint32_t kSkin = FourCC("Skin");
const std::uint32_t kGraphic = FourCC("CCGf");
const std::uint32_t kName = FourCC("NAME");

// Uses the default owner tag and magic. An empty programFile means there is no program file.
ResStatus Open(ResArchive& a, const std::string& path, const std::string& programFile = {}) {
  return OpenArchive(a, path, kArchiveOwnerTag, kArchiveMagic, programFile);
}

// The first call, with a null buffer, returns the content size. The second passes count 0, which
// reads from the offset to the end of the content. An empty entry skips the second call.
Bytes ReadAll(ResArchive& a, int t, int e) {
  const std::int64_t size = ReadEntryContent(a, t, e, 0, nullptr, 0);
  EXPECT_GE(size, 0);
  Bytes out(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  if (size > 0) {
    EXPECT_EQ(ReadEntryContent(a, t, e, 0, out.data(), 0), size);
  }
  return out;
}

// Where the plain keystream-free byte i of an entry's content is stored enciphered.
bool Enciphered(int mode, std::size_t i, std::uint32_t chunkSize, std::uint32_t periodMask) {
  // Mode 1 enciphers the first kilobyte. Mode 2 enciphers every chunk whose index ANDed with
  // periodMask is zero; with 256-byte chunks and mask 3 that means chunks 0, 4, 8 and so on, i.e.
  // bytes 0–255 and 1024–1279. Mode 3 enciphers everything, and any other mode enciphers nothing.
  switch (mode) {
    case 1: return i < 1024;
    case 2: return ((i / chunkSize) & periodMask) == 0;
    case 3: return true;
    default: return false;
  }
}

// ---- Round trips: every mode, with and without a key seed, every period mask ----

struct RoundTripCase {
  std::uint32_t keySeed;
  // The layout byte: bits 2–4 select a chunk size of 256 << n, and bits 0–1 select a period mask
  // of (2 << n) − 1.
  std::uint8_t layout;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, WriterToReader) {
  const auto [keySeed, layout] = GetParam();
  ArchiveWriter writer({.keySeed = keySeed, .layout = layout});
  const int skins = writer.AddType(kSkin);
  const int graphics = writer.AddType(kGraphic);
  // The sizes sit around the 1024-byte mode-1 limit and the 256 and 2048 chunk boundaries, and
  // include empty and one-byte content.
  const std::size_t sizes[] = {0, 1, 17, 1000, 1024, 1030, 5000, 9001};
  std::vector<Bytes> contents;
  for (int mode = 0; mode < 4; ++mode) {
    for (std::size_t size : sizes) {
      ArchiveEntry e;
      e.id = static_cast<std::uint32_t>(100 * mode + contents.size());
      e.mode = static_cast<std::uint8_t>(mode);
      e.content = Pattern(size, static_cast<std::uint32_t>(contents.size()));
      if (size % 2) e.subChunks.push_back({kName, {'n', static_cast<std::uint8_t>(size), 0}, 3});
      // A tail of size % 7 bytes sits after the content and must not show up in reads.
      e.tail = Pattern(size % 7, 99);
      contents.push_back(e.content);
      writer.AddEntry(size % 2 ? skins : graphics, std::move(e));
    }
  }
  ScratchDir dir;
  const Bytes bytes = writer.Build();
  const std::string path = dir.Write("a.brsc", bytes);

  ResArchive a;
  ASSERT_EQ(Open(a, path), kStatusOk);
  EXPECT_EQ(a.keySeed, keySeed);
  // For example, layout 13 gives (13 >> 2) & 7 = 3, so the chunk is 256 << 3 = 2048, and 13 & 3 =
  // 1, so the mask is 3.
  EXPECT_EQ(a.chunkSize, 256u << ((layout >> 2) & 7));
  EXPECT_EQ(a.periodMask, (2u << (layout & 3)) - 1);
  // With seed 0 nothing counts as enciphered (see the check below), so this keystream is never
  // used in that case.
  const Bytes ks = Keystream(keySeed == 0 ? 1 : keySeed, 10000);

  // next holds the following entry index in each type, since entries keep the order in which they
  // were added.
  std::size_t next[2] = {0, 0};
  for (std::size_t n = 0; n < contents.size(); ++n) {
    const Bytes& plain = contents[n];
    const int t = plain.size() % 2 ? 0 : 1;
    const int e = static_cast<int>(next[t]++);
    const DirEntry* entry = GetEntry(a, t, e);
    ASSERT_NE(entry, nullptr);
    const int mode = entry->Mode();
    SCOPED_TRACE("mode " + std::to_string(mode) + " size " + std::to_string(plain.size()));
    EXPECT_EQ(FindEntry(a, t, entry->id), e);
    EXPECT_EQ(EntryContentSize(a, t, e), static_cast<std::int64_t>(plain.size()));
    EXPECT_EQ(ReadAll(a, t, e), plain);

    // The stored bytes: enciphered exactly where the mode says (with a seed).
    const std::size_t start = static_cast<std::size_t>(a.dataStart + entry->offset + entry->prefixSize);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const bool ciphered = keySeed != 0 && Enciphered(mode, i, a.chunkSize, a.periodMask);
      ASSERT_EQ(bytes[start + i], ciphered ? plain[i] ^ ks[i] : plain[i]) << "content byte " << i;
    }

    // Reads from any offset, of any length, come out plain.
    for (std::size_t off : {std::size_t{0}, std::size_t{3}, std::size_t{255}, std::size_t{1000}, std::size_t{2047},
                            std::size_t{4100}}) {
      // An offset equal to the size is still tried and must return 0 bytes; for example, size 1000
      // at offset 1000 gives min(len, 0) = 0.
      if (off > plain.size()) continue;
      for (std::size_t len : {std::size_t{1}, std::size_t{16}, std::size_t{300}, std::size_t{5000}}) {
        Bytes part(len, 0);
        const std::int64_t got = ReadEntryContent(a, t, e, static_cast<std::int64_t>(off), part.data(),
                                                  static_cast<std::int64_t>(len));
        // Reads are cut at the end of the content: size 1030, offset 1000, len 300 returns 30.
        const std::size_t expected = std::min(len, plain.size() - off);
        ASSERT_EQ(got, static_cast<std::int64_t>(expected)) << off << "+" << len;
        ASSERT_TRUE(std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(expected),
                               plain.begin() + static_cast<std::ptrdiff_t>(off)))
            << off << "+" << len;
      }
    }

    const auto loaded = LoadEntry(a, t, e);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), loaded.get()));

    std::uint8_t name[256] = {};
    std::uint32_t nameLength = 0;
    if (t == 0) {
      ASSERT_EQ(ReadSubChunk(a, t, e, name, kName, &nameLength), kStatusOk);
      EXPECT_EQ(nameLength, 3u);
      EXPECT_EQ(name[1], static_cast<std::uint8_t>(plain.size()));
    } else {
      EXPECT_EQ(ReadSubChunk(a, t, e, name, kName), kStatusNoSubChunk);
    }
  }
}

// 3 seeds × 4 period masks × 2 chunk sizes gives 24 archives.
std::vector<RoundTripCase> RoundTripCases() {
  std::vector<RoundTripCase> cases;
  for (std::uint32_t seed : {0u, 987654321u, 0xDEADBEEFu}) {
    for (std::uint8_t period = 0; period < 4; ++period) {
      cases.push_back({seed, static_cast<std::uint8_t>((0 << 2) | period)});  // chunks of 256
      cases.push_back({seed, static_cast<std::uint8_t>((3 << 2) | period)});  // chunks of 2048
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Archives, RoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) {
                           return "seed" + std::to_string(info.param.keySeed) + "_layout" +
                                  std::to_string(info.param.layout);
                         });

// ---- Layout arithmetic and opening ----

Bytes SmallArchive(ArchiveWriterOptions options = {}) {
  ArchiveWriter writer(options);
  const int t = writer.AddType(kSkin);
  ArchiveEntry e{.id = 7, .mode = 3};
  e.content = Pattern(300, 1);
  e.subChunks.push_back({kName, {'x', 0}, 0});
  writer.AddEntry(t, std::move(e));
  return writer.Build();
}

TEST(ArchiveOpen, LayoutArithmetic) {
  for (bool appended : {false, true}) {
    const Bytes archive = SmallArchive({.keySeed = 5});
    const Bytes prefix = appended ? Pattern(1234, 3) : Bytes{};
    const Bytes file = Concat(prefix, archive);
    ScratchDir dir;
    ResArchive a;
    ASSERT_EQ(Open(a, dir.Write("f", file)), kStatusOk);
    const auto S = static_cast<std::int64_t>(file.size());
    // dirSize is stored in the last 8 bytes of the file, at offset 56 of the 64-byte trailer.
    const auto D = static_cast<std::int64_t>(LoadU64(file, file.size() - 64 + 56));
    // The two-byte sub-chunk occupies 10 bytes, as the negative-size test further down also
    // assumes.
    const std::int64_t A = 300 + 10;  // content and sub-chunk area
    // The two checks together put the data start 28 bytes past whatever precedes the archive; with
    // no prefix, dataStart is 28.
    EXPECT_EQ(a.dataStart, S - 92 - D - A);
    EXPECT_EQ(S - 120 - D - A, static_cast<std::int64_t>(prefix.size()));
    EXPECT_EQ(a.magic, kArchiveMagic);
    EXPECT_EQ(a.ownerTag, kArchiveOwnerTag);
    EXPECT_EQ(a.path, dir.Path("f"));
  }
}

// Patches applied to a plain (keySeed 0) archive of one type with one entry.
struct Corruption {
  const char* name;
  void (*patch)(Bytes& file);
  int status;
};

// The directory starts dirSize + 92 bytes before the end of the file.
std::size_t DirPos(const Bytes& f) { return f.size() - 92 - static_cast<std::size_t>(LoadU64(f, f.size() - 8)); }

TEST(ArchiveOpen, RefusesMalformedArchives) {
  // With one type and one entry the directory has fixed offsets, as used by these patches:
  // dataSize at +8, the type count at +16, the type record at +28 with its entry count at +4, and
  // the entry record at +40 with its offset at +4, stored size at +12, a 16-bit field at +16 and
  // tail size at +23. Only a directory placed before the file start gives ShortRead; every other
  // case gives BadArchive.
  const Corruption cases[] = {
      {"shorter than 120 bytes", [](Bytes& f) { f.erase(f.begin(), f.end() - 119); }, kStatusBadArchive},
      {"120 zero bytes", [](Bytes& f) { f.assign(120, 0); }, kStatusBadArchive},
      {"wrong magic", [](Bytes& f) { f[f.size() - 12] ^= 1; }, kStatusBadArchive},
      {"wrong tag", [](Bytes& f) { f[f.size() - 16] ^= 1; }, kStatusBadArchive},
      {"dirSize beyond the trailer position", [](Bytes& f) { StoreU64(f, f.size() - 8, f.size()); },
       kStatusBadArchive},
      {"directory before the file start", [](Bytes& f) { StoreU64(f, f.size() - 8, f.size() - 64 - 10); },
       kStatusShortRead},
      {"dataSize reaching before the header",
       [](Bytes& f) { StoreU64(f, DirPos(f) + 8, LoadU64(f, DirPos(f) + 8) + 1); }, kStatusBadArchive},
      {"type records past dirSize", [](Bytes& f) { StoreU32(f, DirPos(f) + 16, 3); }, kStatusBadArchive},
      {"huge type count", [](Bytes& f) { StoreU32(f, DirPos(f) + 16, 0xFFFFFFFF); }, kStatusBadArchive},
      {"entry table past dirSize", [](Bytes& f) { StoreU32(f, DirPos(f) + 28 + 4, 2); }, kStatusBadArchive},
      {"entry offset past the data area", [](Bytes& f) { StoreU64(f, DirPos(f) + 40 + 4, 1000); },
       kStatusBadArchive},
      {"negative entry offset", [](Bytes& f) { StoreU64(f, DirPos(f) + 40 + 4, ~0ull); }, kStatusBadArchive},
      {"stored size past the data area", [](Bytes& f) { StoreU32(f, DirPos(f) + 40 + 12, 311); },
       kStatusBadArchive},
      {"huge stored size", [](Bytes& f) { StoreU16(f, DirPos(f) + 40 + 16, 0xFFFF); }, kStatusBadArchive},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    Bytes file = SmallArchive({.checkWord = false});
    c.patch(file);
    ResArchive a;
    EXPECT_EQ(Open(a, dir.Write("bad", file)), c.status) << c.name;
    // Every failed open leaves the archive closed with an empty path, so later look-ups report
    // NotOpen.
    EXPECT_FALSE(a.open) << c.name;
    EXPECT_TRUE(a.path.empty()) << c.name;
    EXPECT_EQ(FindType(a, kSkin), kResultNotOpen) << c.name;
  }
}

TEST(ArchiveOpen, MissingFileAndUnopenableFile) {
  ScratchDir dir;
  ResArchive a;
  EXPECT_EQ(Open(a, dir.Path("absent.brsc")), kStatusNoFile);
  // An empty name gives the folder itself, which exists but cannot be read; that yields NotOpen,
  // not NoFile.
  EXPECT_EQ(Open(a, dir.Path("")), kStatusNotOpen);  // a folder
}

// A path that does not exist leaves the currently open archive untouched, but an existing file
// that fails to parse closes it.
TEST(ArchiveOpen, MissingFileLeavesAnOpenArchiveOpen) {
  ScratchDir dir;
  ResArchive a;
  ASSERT_EQ(Open(a, dir.Write("a", SmallArchive())), kStatusOk);
  EXPECT_EQ(Open(a, dir.Path("absent")), kStatusNoFile);
  EXPECT_TRUE(a.open);
  EXPECT_EQ(FindType(a, kSkin), 0);
  // A failing open of an existing file closes it.
  EXPECT_EQ(Open(a, dir.Write("short", Bytes(50, 1))), kStatusBadArchive);
  EXPECT_FALSE(a.open);
}

TEST(ArchiveOpen, KeySeedZeroReadsEverythingPlain) {
  ScratchDir dir;
  const Bytes file = SmallArchive({.keySeed = 0});
  ResArchive a;
  ASSERT_EQ(Open(a, dir.Write("a", file)), kStatusOk);
  const DirEntry* e = GetEntry(a, 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Mode(), 3);
  const Bytes content = ReadAll(a, 0, 0);
  EXPECT_EQ(content, Pattern(300, 1));
  const auto start = static_cast<std::size_t>(a.dataStart + e->offset + e->prefixSize);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), file.begin() + static_cast<std::ptrdiff_t>(start)));
}

struct CheckWordCase {
  const char* name;
  bool checkWord;
  std::size_t prefix;
  bool asProgramFile;
  bool corruptCheckWord;
  ResStatus status;
};

TEST(ArchiveOpen, CheckWordDecidesWhereAnArchiveMayOpen) {
  const CheckWordCase cases[] = {
      {"no check word, standalone", false, 0, false, false, kStatusOk},
      {"no check word, appended", false, 500, false, false, kStatusBadArchive},
      {"no check word, as the program file", false, 0, true, false, kStatusBadArchive},
      {"check word, standalone", true, 0, false, false, kStatusOk},
      {"check word, appended", true, 500, false, false, kStatusOk},
      {"check word, appended to one byte", true, 1, false, false, kStatusOk},
      {"check word, as the program file", true, 0, true, false, kStatusOk},
      {"wrong check word, standalone", true, 0, false, true, kStatusOk},
      {"wrong check word, appended", true, 500, false, true, kStatusBadArchive},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    for (std::uint32_t seed : {0u, 77u}) {
      Bytes file = Concat(Pattern(c.prefix, 8), SmallArchive({.keySeed = seed, .checkWord = c.checkWord}));
      // Flips a bit in the trailer's check-word position.
      if (c.corruptCheckWord) file[file.size() - 64 + 40] ^= 0x40;
      const std::string path = dir.Write("f", file);
      ResArchive a;
      // An empty name with a program file path opens the program file itself.
      EXPECT_EQ(c.asProgramFile ? Open(a, "", path) : Open(a, path), c.status) << c.name;
      if (c.status == kStatusOk) {
        EXPECT_EQ(ReadAll(a, 0, 0), Pattern(300, 1)) << c.name;
      }
    }
  }
}

TEST(ArchiveOpen, BareNamesAreLookedForBesideTheProgram) {
  ScratchDir dir;
  dir.Write("DOVEDORA.brsc", SmallArchive());
  ResArchive a;
  // A bare name is resolved in the program file's folder, and the resolved path is stored.
  EXPECT_EQ(Open(a, "DOVEDORA.brsc", dir.Path("Vistello")), kStatusOk);
  EXPECT_EQ(a.path, dir.Path("DOVEDORA.brsc"));
}

TEST(ArchiveOpen, WithoutAProgramFileNamesAreTakenAsGiven) {
  ScratchDir dir;
  dir.Write("DOVEDORA.brsc", SmallArchive());
  ResArchive a;
  // An empty name with no program file has nothing to resolve to.
  EXPECT_EQ(Open(a, ""), kStatusNoFile);  // no program file to stand for
  const std::filesystem::path before = std::filesystem::current_path();
  // The relative name resolves against the working folder and is stored exactly as given; the
  // previous working folder is restored afterwards.
  std::filesystem::current_path(dir.Path(""));
  EXPECT_EQ(Open(a, "DOVEDORA.brsc"), kStatusOk);  // from the working folder
  std::filesystem::current_path(before);
  EXPECT_EQ(a.path, "DOVEDORA.brsc");
}

TEST(ArchiveOpen, ExpectedTagAndMagicAreTheCallers) {
  ScratchDir dir;
  const std::string path = dir.Write("a", SmallArchive({.ownerTag = 0x1234, .magic = 0x55AA}));
  ResArchive a;
  // Tag 0 does not match the stored 0x1234, so the open fails even though the magic is the default
  // one.
  EXPECT_EQ(OpenArchive(a, path, 0, kArchiveMagic), kStatusBadArchive);
  EXPECT_EQ(OpenArchive(a, path, 0x1234, 0x55AA), kStatusOk);
  EXPECT_EQ(a.ownerTag, 0x1234u);
  EXPECT_EQ(a.magic, 0x55AAu);
}

TEST(ArchiveOpen, CloseClearsButKeepsTheSeed) {
  ScratchDir dir;
  ResArchive a;
  ASSERT_EQ(Open(a, dir.Write("a", SmallArchive({.keySeed = 31337}))), kStatusOk);
  // A type index past the end sets lastError, so the reset below can be seen.
  GetEntry(a, 5, 0);
  EXPECT_EQ(a.lastError, kStatusTypeRange);
  EXPECT_EQ(ReleaseArchive(a), 0);
  EXPECT_FALSE(a.open);
  EXPECT_EQ(a.lastError, 0);
  EXPECT_EQ(a.dataStart, 0);
  EXPECT_EQ(a.magic, 0u);
  EXPECT_TRUE(a.path.empty());
  // Releasing clears the open state, error, data start, magic and path, but keeps the key seed and
  // the counter-mode cipher state.
  EXPECT_EQ(a.keySeed, 31337u);
  EXPECT_EQ(a.cipherState.mode, kAesModeCounter);
}

// ---- Look-ups and reads ----

class Lookups : public ::testing::Test {
 protected:
  // Type 0 holds ids 1, 2 and 1 again in modes 0, 1 and 3; type 1 holds one mode-2 graphic of 3000
  // bytes; type 2 reuses the Skin tag and holds one empty entry. The seed is 4711, and the layout
  // is left at the writer's default.
  void SetUp() override {
    ArchiveWriter writer({.keySeed = 4711});
    const int s1 = writer.AddType(kSkin);
    const int g = writer.AddType(kGraphic);
    const int s2 = writer.AddType(kSkin);  // the same tag again
    ArchiveEntry plain{.id = 1};
    plain.content = Pattern(2000, 1);
    writer.AddEntry(s1, plain);
    ArchiveEntry subs{.id = 2, .mode = 1};
    subs.content = Pattern(1500, 2);
    subs.subChunks.push_back({FourCC("PADD"), {1, 2, 3}, 5});
    subs.subChunks.push_back({FourCC("ZERO"), {}, 0});
    subs.subChunks.push_back({kName, {'S', 'k', 0}, 1});
    writer.AddEntry(s1, subs);
    ArchiveEntry again{.id = 1, .mode = 3};
    again.content = Pattern(10, 3);
    writer.AddEntry(s1, again);
    ArchiveEntry graphic{.id = 500, .mode = 2};
    graphic.content = Pattern(3000, 4);
    writer.AddEntry(g, graphic);
    writer.AddEntry(s2, ArchiveEntry{.id = 9});
    path_ = dir_.Write("a", writer.Build());
    ASSERT_EQ(Open(a_, path_), kStatusOk);
  }
  ScratchDir dir_;
  std::string path_;
  ResArchive a_;
};

TEST_F(Lookups, FindTypeAndEntry) {
  // With the Skin tag repeated, FindType returns the first type, 0, never 2.
  EXPECT_EQ(FindType(a_, kSkin), 0);
  EXPECT_EQ(FindType(a_, kGraphic), 1);
  EXPECT_EQ(FindType(a_, FourCC("CCSw")), kResultNotFound);
  EXPECT_EQ(FindEntry(a_, 0, 1), 0);  // the first of two with id 1
  EXPECT_EQ(FindEntry(a_, 0, 2), 1);
  EXPECT_EQ(FindEntry(a_, 0, 500), kResultNotFound);
  EXPECT_EQ(FindEntry(a_, 2, 9), 0);
  EXPECT_EQ(FindEntry(a_, 3, 9), kResultTypeRange);
  EXPECT_EQ(FindEntry(a_, -1, 9), kResultTypeRange);
  EXPECT_EQ(EntryContentSize(a_, 0, 3), kResultEntryRange);
  EXPECT_EQ(EntryContentSize(a_, 3, 0), kResultTypeRange);
  // An entry with no content reports size 0, not an error.
  EXPECT_EQ(EntryContentSize(a_, 2, 0), 0);
  CloseArchive(a_);
  EXPECT_EQ(FindType(a_, kSkin), kResultNotOpen);
  EXPECT_EQ(FindEntry(a_, 0, 1), kResultNotOpen);
  EXPECT_EQ(EntryContentSize(a_, 0, 0), kResultNotOpen);
}

// The index must answer as a scan in directory order would: the first entry
// with the id, whatever order and repeats the ids come in, type by type.
TEST(ArchiveLookups, TheIndexFindsTheFirstEntryOfEachId) {
  ArchiveWriter writer({.keySeed = 7});
  const int sounds = writer.AddType(kGraphic);
  const int skins = writer.AddType(kSkin);
  std::vector<std::uint32_t> ids;
  std::uint32_t x = 12345;
  // 600 ids drawn from 0 to 249 with many repeats; ids 250 to 259 never occur and must give
  // NotFound.
  for (int i = 0; i < 600; ++i) {
    x = x * 1103515245u + 12345u;
    ids.push_back((x >> 16) % 250);
    writer.AddEntry(sounds, ArchiveEntry{.id = ids.back()});
  }
  for (std::uint32_t id : {7u, 3u, 7u, 0xFFFFFFFFu}) writer.AddEntry(skins, ArchiveEntry{.id = id});
  ScratchDir dir;
  ResArchive a;
  ASSERT_EQ(Open(a, dir.Write("a", writer.Build())), kStatusOk);
  for (std::uint32_t id = 0; id < 260; ++id) {
    const auto first = std::find(ids.begin(), ids.end(), id);
    const int expected = first == ids.end() ? kResultNotFound : static_cast<int>(first - ids.begin());
    EXPECT_EQ(FindEntry(a, sounds, id), expected) << id;
  }
  EXPECT_EQ(FindEntry(a, skins, 7), 0);
  EXPECT_EQ(FindEntry(a, skins, 3), 1);
  EXPECT_EQ(FindEntry(a, skins, 0xFFFFFFFFu), 3);
  EXPECT_EQ(FindEntry(a, skins, 4), kResultNotFound);
}

TEST_F(Lookups, ReadEntryContentBounds) {
  std::uint8_t buf[16];
  // A null buffer returns the full size whatever count is given.
  EXPECT_EQ(ReadEntryContent(a_, 0, 0, 0, nullptr, 5), 2000);
  // An offset equal to the size reads 0 bytes; one past it is BadOffset.
  EXPECT_EQ(ReadEntryContent(a_, 0, 0, 2000, buf, 16), 0);
  EXPECT_EQ(ReadEntryContent(a_, 0, 0, 2001, buf, 16), kResultBadOffset);
  EXPECT_EQ(ReadEntryContent(a_, 0, 0, -1, buf, 16), kResultBadOffset);
  // Count 0 reads to the end, here 2000 − 1990 = 10 bytes; asking for 11 is also cut to 10.
  EXPECT_EQ(ReadEntryContent(a_, 0, 0, 1990, buf, 0), 10);
  EXPECT_EQ(ReadEntryContent(a_, 0, 0, 1990, buf, 11), 10);
  EXPECT_EQ(ReadEntryContent(a_, 0, 5, 0, buf, 1), kResultEntryRange);
  EXPECT_EQ(ReadEntryContent(a_, 7, 0, 0, buf, 1), kResultTypeRange);
  CloseArchive(a_);
  EXPECT_EQ(ReadEntryContent(a_, 0, 0, 0, buf, 1), kResultNotOpen);
}

TEST_F(Lookups, GetEntryAndLoadEntryFailures) {
  EXPECT_EQ(GetEntry(a_, 0, 9), nullptr);
  EXPECT_EQ(a_.lastError, kStatusEntryRange);
  EXPECT_EQ(LoadEntry(a_, 4, 0), nullptr);
  EXPECT_EQ(a_.lastError, kStatusTypeRange);
  EXPECT_NE(LoadEntry(a_, 0, 0), nullptr);
  EXPECT_EQ(a_.lastError, kStatusOk);
  CloseArchive(a_);
  EXPECT_EQ(LoadEntry(a_, 0, 0), nullptr);
  EXPECT_EQ(a_.lastError, kStatusNotOpen);
}

TEST_F(Lookups, SubChunks) {
  std::uint8_t buf[256];
  std::memset(buf, 0xCC, sizeof buf);
  std::uint32_t length = 99;
  EXPECT_EQ(ReadSubChunk(a_, 0, 1, buf, FourCC("ZERO"), &length), kStatusOk);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(buf[0], 0xCC);  // copies nothing, appends nothing
  EXPECT_EQ(ReadSubChunk(a_, 0, 1, buf, kName), kStatusOk);  // behind a padded one
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), "Sk");
  EXPECT_EQ(ReadSubChunk(a_, 0, 1, buf, FourCC("PADD")), kStatusOk);
  EXPECT_EQ(buf[2], 3);
  EXPECT_EQ(ReadSubChunk(a_, 0, 1, buf, FourCC("NONE")), kStatusNoSubChunk);
  EXPECT_EQ(ReadSubChunk(a_, 0, 0, buf, kName), kStatusNoSubChunk);
  EXPECT_EQ(ReadSubChunk(a_, 0, 1, nullptr, kName), kStatusBadArgument);
  EXPECT_EQ(ReadSubChunk(a_, 9, 0, buf, kName), kStatusTypeRange);
  EXPECT_EQ(ReadSubChunk(a_, 0, 9, buf, kName), kStatusEntryRange);
  // The sub-chunk area does not change the content.
  EXPECT_EQ(ReadAll(a_, 0, 1), Pattern(1500, 2));
  CloseArchive(a_);
  EXPECT_EQ(ReadSubChunk(a_, 0, 1, buf, kName), kStatusNotOpen);
}

TEST_F(Lookups, ModeOneDecryptsOnlyTheFirstKilobyte) {
  const DirEntry* e = GetEntry(a_, 0, 1);
  ASSERT_NE(e, nullptr);
  // The cursor holds a copy of the directory entry and a content position that starts at 0.
  EntryCursor cursor{*e, 0};
  ASSERT_GE(SeekCursor(a_, cursor, 1000), 0);
  Bytes buf(100);
  ASSERT_EQ(ReadCursor(a_, cursor, buf.data(), 100), 100);
  // Reading 100 bytes from 1000 moves the position to 1100.
  EXPECT_EQ(cursor.position, 1100);
  const Bytes plain = Pattern(1500, 2);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), plain.begin() + 1000));
  // Only 24 of those bytes are stored enciphered.
  std::ifstream in(path_, std::ios::binary);
  Bytes raw(100);
  in.seekg(a_.dataStart + e->offset + e->prefixSize + 1000);
  in.read(reinterpret_cast<char*>(raw.data()), 100);
  const Bytes ks = Keystream(4711, 1024);
  // Bytes 1000 to 1023 lie inside the enciphered first 1024 bytes, which makes 24; the remaining
  // 76 are stored plain.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(raw[i], i < 24 ? plain[1000 + i] ^ ks[1000 + i] : plain[1000 + i]) << i;
}

TEST_F(Lookups, SeekCursor) {
  const DirEntry* e = GetEntry(a_, 1, 0);
  ASSERT_NE(e, nullptr);
  EntryCursor cursor{*e, 0};
  const std::int64_t start = a_.dataStart + e->offset + e->prefixSize;
  // SeekCursor returns the absolute file position of the content offset. Seeking to exactly the
  // content size is allowed; going past it, or below zero, is refused and leaves the position as
  // it was.
  EXPECT_EQ(SeekCursor(a_, cursor, 3000), start + 3000);
  EXPECT_EQ(SeekCursor(a_, cursor, 3001), kResultSeekOutside);
  EXPECT_EQ(SeekCursor(a_, cursor, -1), kResultSeekOutside);
  EXPECT_EQ(cursor.position, 3000);
  // Mode 2 with 2048-byte chunks and period mask 1: a read across the boundary.
  EXPECT_EQ(SeekCursor(a_, cursor, 2040), start + 2040);
  std::uint8_t buf[20];
  // Reading from 2040 takes 8 bytes from enciphered chunk 0 and 12 from plain chunk 1.
  EXPECT_EQ(ReadCursor(a_, cursor, buf, 20), 20);
  const Bytes plain = Pattern(3000, 4);
  EXPECT_TRUE(std::equal(buf, buf + 20, plain.begin() + 2040));
  // Reads stop at the end of the content.
  EXPECT_EQ(ReadCursor(a_, cursor, buf, 20), 20);
  EXPECT_EQ(SeekCursor(a_, cursor, 2990), start + 2990);
  // From 2990 only 10 bytes remain, and the position stops at the size, 3000.
  EXPECT_EQ(ReadCursor(a_, cursor, buf, 20), 10);
  EXPECT_EQ(cursor.position, 3000);
  CloseArchive(a_);
  // After close, seeking reports FileNotOpen and reading returns -1.
  EXPECT_EQ(SeekCursor(a_, cursor, 0), kResultFileNotOpen);
  EXPECT_EQ(ReadCursor(a_, cursor, buf, 1), -1);
}

TEST(ArchiveReads, ModeTwoWithSmallChunks) {
  // Chunks of 256, period mask 3: offsets 0-255 and 1024-1279 enciphered.
  ArchiveWriter writer({.keySeed = 99, .layout = (0 << 2) | 1});
  const int t = writer.AddType(kGraphic);
  ArchiveEntry e{.id = 1, .mode = 2};
  e.content = Pattern(1400, 6);
  writer.AddEntry(t, e);
  const Bytes file = writer.Build();
  ScratchDir dir;
  ResArchive a;
  ASSERT_EQ(Open(a, dir.Write("a", file)), kStatusOk);
  const Bytes ks = Keystream(99, 1400);
  // 28 is the data start of an archive with nothing before it, as the layout test computes, and
  // this single entry's content starts right there.
  const std::size_t start = 28;
  for (std::size_t i = 0; i < 1400; ++i) {
    const bool ciphered = i < 256 || (i >= 1024 && i < 1280);
    ASSERT_EQ(file[start + i], ciphered ? e.content[i] ^ ks[i] : e.content[i]) << i;
  }
  EntryCursor cursor{*GetEntry(a, 0, 0), 0};
  // Starting at 200, 250, 1000 or 1270, each 100-byte read crosses a boundary between enciphered
  // and plain bytes at 256, 1024 or 1280.
  for (std::int64_t from : {0, 200, 250, 1000, 1270}) {
    ASSERT_GE(SeekCursor(a, cursor, from), 0);
    std::uint8_t buf[100];
    const auto n = ReadCursor(a, cursor, buf, 100);
    ASSERT_EQ(n, std::min<std::int64_t>(100, 1400 - from));
    EXPECT_TRUE(std::equal(buf, buf + n, e.content.begin() + from)) << from;
  }
}

TEST(ArchiveReads, NegativeContentSize) {
  ArchiveWriter writer;
  const int t = writer.AddType(kSkin);
  ArchiveEntry e{.id = 3};
  e.subChunks.push_back({kName, {'a', 0}, 0});
  writer.AddEntry(t, e);
  Bytes file = writer.Build();
  // Stored size 10, which is just the sub-chunk, minus the 10-byte sub-chunk area, minus a 20-byte
  // tail, gives −20.
  file[DirPos(file) + 40 + 23] = 20;  // tailSize beyond the entry
  ScratchDir dir;
  ResArchive a;
  ASSERT_EQ(Open(a, dir.Write("a", file)), kStatusOk);
  EXPECT_EQ(EntryContentSize(a, 0, 0), 10 - 10 - 20);
  std::uint8_t buf[4];
  // Content reads, seeks and loads all refuse a negative size, and LoadEntry records EntrySize as
  // the status.
  EXPECT_EQ(ReadEntryContent(a, 0, 0, 0, buf, 4), kResultNegativeSize);
  EntryCursor cursor{*GetEntry(a, 0, 0), 0};
  EXPECT_EQ(SeekCursor(a, cursor, 0), kResultNegativeSize);
  EXPECT_EQ(LoadEntry(a, 0, 0), nullptr);
  EXPECT_EQ(a.lastError, kStatusEntrySize);
  // The sub-chunk area is still readable.
  EXPECT_EQ(ReadSubChunk(a, 0, 0, buf, kName), kStatusOk);
}

TEST(ArchiveReads, CursorWithAHostileOffsetIsRefused) {
  ScratchDir dir;
  ResArchive a;
  ASSERT_EQ(Open(a, dir.Write("a", SmallArchive())), kStatusOk);
  EntryCursor cursor{*GetEntry(a, 0, 0), 0};
  // A position this close to INT64_MAX makes the file position computation overflow.
  cursor.entry.offset = INT64_MAX - 5;
  // The seek is refused with the NotFound result, and the position stays at 0.
  EXPECT_EQ(SeekCursor(a, cursor, 10), kResultNotFound);
  EXPECT_EQ(cursor.position, 0);
}

TEST(ArchiveStatus, StatusOfMapsEveryResult) {
  // Each negative result up to −9 maps to its own status, lower values fall back to 1, and 0 or
  // any positive count maps to 0.
  const std::pair<std::int64_t, int> cases[] = {
      {0, 0}, {-1, 16}, {-2, 10}, {-3, 14}, {-4, 15}, {-5, 2}, {-6, 8}, {-7, 17}, {-8, 20}, {-9, 18},
      {-10, 1}, {-11, 1}, {-1000, 1}, {5, 0}, {1LL << 40, 0},
  };
  for (const auto& [result, status] : cases) EXPECT_EQ(StatusOf(result), status) << result;
}

}  // namespace
}  // namespace vistello
