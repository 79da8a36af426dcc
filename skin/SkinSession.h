// One run's skins: the archive reader, the skin code's adapter over it, the
// five pictures and the skin loader, wired together once, and the start-up
// steps over them. The program's shell, `brsc check` and the tests use it, so
// that all three open, check and load an archive the same way.
//
// The owner supplies where messages go and how the window follows a new
// skin; both must outlive the session:
//
//   skin::SkinSession skins(messages, hooks);
//   const skin::StartUp s = skins.StartFromProgram(platform::ProgramFile());
//   if (!s.Ok()) { show InitCheckMessage(s.check) as InitCheckKind(s.check); stop }
//   // menu: skins.Catalogue()[i].caption for i < skins.Init().skinCount
//   // about dialog: skins.Init().about, skins.AboutPicture() unless AboutPictureMissing()
//   // (decoded then, not at start-up)
//   skins.LoadSkin(slot);  // a pass of its own; messages and hooks as SkinLoader says
//   // drawing: skins.Loader().Geometry(), .Buttons(), skins.Pictures().Get(...)
//
// A tool or test opens an archive file instead: StartFromFile(path). Between
// passes the archive is closed; nothing else may use Archive() during one.
#pragma once

#include <string>
#include <vector>

#include "render/DirectBmp.h"
#include "resutil/ResArchive.h"
#include "skin/ArchiveSource.h"
#include "skin/InitData.h"
#include "skin/Messages.h"
#include "skin/SkinLoader.h"
#include "skin/SkinPictureSet.h"

namespace vistello::skin {

// The archive file looked for beside the program when the program carries none.
inline constexpr const char* kArchiveFileName = "DOVEDORA.brsc";

// How start-up went: whether the archive opened (its status; the last one
// tried), then the first initialization check that failed.
struct StartUp {
  ResStatus archive = kStatusNoFile;
  ResStatus programFile = kStatusNoFile;  // the program's own file, tried first by StartFromProgram
  InitCheck check = InitCheck::NoRecord;
  bool Ok() const { return check == InitCheck::Ok; }
};

class SkinSession {
 public:
  SkinSession(MessageSink& messages, SkinHooks& hooks, std::uint32_t tag = kArchiveOwnerTag,
              std::uint32_t magic = kArchiveMagic);
  SkinSession(const SkinSession&) = delete;
  SkinSession& operator=(const SkinSession&) = delete;

  // The program's start-up: its own file with an appended archive, else
  // `archiveName` beside it; then the initialization data and its checks and
  // the catalogue (names and menu captions). The archive is closed again
  // afterwards, also on failure. No message is shown: the caller shows
  // InitCheckMessage(check).
  StartUp StartFromProgram(const std::string& programFile, const std::string& archiveName = kArchiveFileName);
  // The same steps over an archive file (standalone, or appended to any file).
  StartUp StartFromFile(const std::string& archivePath);

  // Makes catalogue slot n current (SkinLoader::LoadSkin).
  bool LoadSkin(int slot) { return loader_.LoadSkin(slot); }

  const InitData& Init() const { return init_; }
  const std::vector<CatalogueItem>& Catalogue() const { return catalogue_; }
  // The about picture, which is not required. Decoded at the first call after
  // a start-up that succeeded, in a pass of its own (the first frame needs it
  // not); kept for the run.
  const DirectBmp& AboutPicture();
  bool AboutPictureMissing();

  SkinLoader& Loader() { return loader_; }
  const SkinLoader& Loader() const { return loader_; }
  SkinPictureSet& Pictures() { return pictures_; }
  const SkinPictureSet& Pictures() const { return pictures_; }
  ArchiveSource& Source() { return source_; }
  ResArchive& Archive() { return archive_; }

 private:
  StartUp Start(ResStatus opened);
  void LoadAboutPicture();

  ResArchive archive_;
  ArchiveSource source_;
  SkinPictureSet pictures_;
  SkinLoader loader_;
  InitData init_;
  std::vector<CatalogueItem> catalogue_;
  DirectBmp aboutPicture_;
  bool aboutMissing_ = true;
  bool aboutPending_ = false;  // started, picture not looked for yet
};

}  // namespace vistello::skin
