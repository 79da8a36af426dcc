/*
 * Opens the archive for start-up, loads and checks the initialization data and catalogue, then
 * closes it again; the about picture is decoded later in a reopen-and-release pass of its own.
 * Start clears the catalogue, the about state and the loader's initialization data first, so a
 * failed start leaves nothing from an earlier one.
 */
#include "skin/SkinSession.h"

#include "skin/Graphic.h"
#include "skin/ResourceTypes.h"

namespace vistello::skin {

SkinSession::SkinSession(MessageSink& messages, SkinHooks& hooks, std::uint32_t tag, std::uint32_t magic)
    : source_(archive_, tag, magic), pictures_(archive_), loader_(source_, pictures_, messages, hooks) {}

StartUp SkinSession::StartFromProgram(const std::string& programFile, const std::string& archiveName) {
  const ResStatus own = source_.Open("", programFile);
  ResStatus status = own;
  // The program's own file is tried first; its status goes into programFile, while archive reports
  // the last status tried.
  if (status != kStatusOk) status = source_.Open(archiveName, programFile);
  StartUp result = Start(status);
  result.programFile = own;
  return result;
}

StartUp SkinSession::StartFromFile(const std::string& archivePath) { return Start(source_.Open(archivePath, {})); }

StartUp SkinSession::Start(ResStatus opened) {
  StartUp result{opened, opened, InitCheck::NoRecord};
  loader_.SetInitData(nullptr);
  catalogue_.clear();
  aboutPicture_.Release();
  aboutMissing_ = true;
  aboutPending_ = false;
  if (opened == kStatusOk) result.check = LoadInitData(source_, init_, catalogue_);
  if (result.check == InitCheck::Ok) {
    loader_.SetInitData(&init_);
    aboutPending_ = true;
  }
  source_.Release();
  return result;
}

const DirectBmp& SkinSession::AboutPicture() {
  LoadAboutPicture();
  return aboutPicture_;
}

bool SkinSession::AboutPictureMissing() {
  LoadAboutPicture();
  return aboutMissing_;
}

void SkinSession::LoadAboutPicture() {
  if (!aboutPending_) return;
  // Cleared before the attempt, so a failed reopen or decode is not retried by later calls and
  // aboutMissing_ stays true.
  aboutPending_ = false;
  if (source_.Reopen() != kStatusOk) return;
  const int type = FindType(archive_, kTypeGraphic);
  const int entry = type < 0 ? kResultNotFound : FindEntry(archive_, type, init_.about.aboutImageId);
  aboutMissing_ = entry < 0 || !LoadGraphic(archive_, {type, entry}, aboutPicture_, true, false);
  if (aboutMissing_) aboutPicture_.Release();
  source_.Release();
}

}  // namespace vistello::skin
