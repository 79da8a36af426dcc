// The start-up steps the program, brsc check and the tests share: where the
// archive is looked for, what a failed check leaves, and the about picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"
#include "skin/SkinSession.h"

namespace vistello::skin::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kAboutId = 50;

struct ArchiveShape {
  Bytes init = InitBuilder(1).Build();
  bool aboutPicture = true;
};

// One skin (pictures 11-14) and, when asked, the about picture.
Bytes BuildArchive(const ArchiveShape& shape) {
  ArchiveWriter w({.keySeed = 2024});
  Bytes init = shape.init;
  StoreU32(init, init_layout::kAboutImageId, kAboutId);
  w.AddEntry(w.AddType(kTypeInit), {.id = kInitDataId, .mode = 3, .content = init});
  ArchiveEntry skin{.id = 1, .mode = 1, .content = RecordBuilder().Build()};
  skin.subChunks.push_back({kTagName, NameChunk("Solo")});
  w.AddEntry(w.AddType(kTypeSkin), std::move(skin));
  const int pictures = w.AddType(kTypeGraphic);
  const int sizes[][2] = {{200, 150}, {60, 90}, {32 * 8, 12}, {120, 30}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    w.AddEntry(pictures, {.id = 11 + i, .mode = 2,
                          .content = BuildGraphicEntry(MakeGraphicPicture(sizes[i][0], sizes[i][1], 32), GraphicStorage::Lzss)});
  }
  if (shape.aboutPicture) {
    w.AddEntry(pictures, {.id = kAboutId, .content = BuildGraphicEntry(MakeGraphicPicture(48, 40, 24), GraphicStorage::Plain)});
  }
  return w.Build();
}

void WriteBytes(const fs::path& path, const Bytes& bytes) { ASSERT_TRUE(WriteArchiveFile(path.string(), bytes)); }

class SkinSessionTest : public ::testing::Test {
 protected:
  fs::path dir = TestFolder();
  fs::path program = dir / "Vistello";
  RecordingMessages messages;
  EventLog log;
  RecordingHooks hooks{&log};
  SkinSession skins{messages, hooks};
};

TEST_F(SkinSessionTest, TheProgramsOwnArchiveComesFirst) {
  struct Row {
    const char* name;
    bool appended;    // the program file carries an archive
    bool beside;      // DOVEDORA.brsc beside the program
    ResStatus archive;
    InitCheck check;
  };
  const Row rows[] = {
      {"appended", true, false, kStatusOk, InitCheck::Ok},
      {"beside", false, true, kStatusOk, InitCheck::Ok},
      {"both", true, true, kStatusOk, InitCheck::Ok},
      {"neither", false, false, kStatusNoFile, InitCheck::NoRecord},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(dir / kArchiveFileName);
    Bytes programBytes(700, 0x90);
    if (r.appended) {
      const Bytes archive = BuildArchive({});
      programBytes.insert(programBytes.end(), archive.begin(), archive.end());
    }
    WriteBytes(program, programBytes);
    if (r.beside) WriteBytes(dir / kArchiveFileName, BuildArchive({.init = InitBuilder(1).Byte(init_layout::kJournal, 1).Build()}));

    SkinSession session(messages, hooks);
    const StartUp s = session.StartFromProgram(program.string());
    EXPECT_EQ(s.archive, r.archive);
    EXPECT_EQ(s.check, r.check);
    EXPECT_FALSE(session.Archive().open);
    if (!s.Ok()) {
      EXPECT_FALSE(session.LoadSkin(0));
      continue;
    }
    // Only the archive beside the program has the journal switched on.
    EXPECT_EQ(session.Init().journalEnabled, !r.appended);
    EXPECT_EQ(session.Source().Path(), r.appended ? "" : kArchiveFileName);
    ASSERT_EQ(session.Catalogue().size(), 1u);
    EXPECT_EQ(session.Catalogue()[0].caption, "Solo(&0)");
    ASSERT_TRUE(session.LoadSkin(0));
    EXPECT_EQ(session.Pictures().Base().Width(), 200);
    EXPECT_EQ(session.Loader().Geometry().cellWidth, 8);
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SkinSessionTest, AboutPictureIsNotRequired) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    const fs::path path = dir / "a.brsc";
    WriteBytes(path, BuildArchive({.aboutPicture = present}));
    SkinSession session(messages, hooks);
    ASSERT_TRUE(session.StartFromFile(path.string()).Ok());
    EXPECT_EQ(session.AboutPictureMissing(), !present);
    EXPECT_EQ(session.AboutPicture().Width(), present ? 48 : 0);
    if (present) {
      EXPECT_EQ(session.AboutPicture().Depth(), 32);  // turned to 32 bits for the dialog
    }
  }
}

// Start-up leaves the about picture for the about dialog: it is decoded in a
// pass of its own at the first request, and a file gone by then means none.
TEST_F(SkinSessionTest, TheAboutPictureIsDecodedWhenFirstAskedFor) {
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed);
    const fs::path path = dir / "a.brsc";
    WriteBytes(path, BuildArchive({.aboutPicture = true}));
    SkinSession session(messages, hooks);
    ASSERT_TRUE(session.StartFromFile(path.string()).Ok());
    EXPECT_FALSE(session.Archive().open);
    if (removed) fs::remove(path);
    EXPECT_EQ(session.AboutPictureMissing(), removed);
    EXPECT_EQ(session.AboutPicture().Width(), removed ? 0 : 48);
    EXPECT_FALSE(session.Archive().open) << "closed again after the pass";
    EXPECT_TRUE(messages.shown.empty());
  }
}

TEST_F(SkinSessionTest, AFailedCheckLeavesNoCatalogueAndClosesTheArchive) {
  const fs::path path = dir / "a.brsc";
  WriteBytes(path, BuildArchive({.init = InitBuilder(1).Version(2, 0, 0, 0).Build()}));
  const StartUp s = skins.StartFromFile(path.string());
  EXPECT_EQ(s.archive, kStatusOk);
  EXPECT_EQ(s.check, InitCheck::UnsupportedVersion);
  EXPECT_FALSE(skins.Archive().open);
  EXPECT_TRUE(skins.Catalogue().empty());
  EXPECT_FALSE(skins.LoadSkin(0));
  EXPECT_TRUE(messages.shown.empty());  // the caller shows the check's message
}

TEST_F(SkinSessionTest, AnArchiveFileIsTakenAsGiven) {
  // A bare name is not looked for beside any program: it means the working folder.
  WriteBytes(dir / kArchiveFileName, BuildArchive({}));
  EXPECT_EQ(skins.StartFromFile((dir / "none.brsc").string()).archive, kStatusNoFile);
  EXPECT_EQ(skins.StartFromFile("").archive, kStatusNoFile);
  EXPECT_TRUE(skins.StartFromFile((dir / kArchiveFileName).string()).Ok());
}

}  // namespace
}  // namespace vistello::skin::test
