// Feeds the same bytes to the initialization record's checks, the skin
// record's parser and the readers of skin.ini and init.ini, and checks that
// whatever the readers accept builds records the program accepts.
//
// Seeds: the default skins' description files and the records of a packed
// archive (brsc cat DOVEDORA.brsc ClcI 1000 / Skin 1).
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "skin/InitData.h"
#include "skin/SkinRecord.h"
#include "skin/authoring/SkinSource.h"

using namespace vistello::skin;
namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() {
  static const fs::path dir = fs::temp_directory_path() / ("fuzz_skin_" + std::to_string(getpid()));
  return dir;
}

// Empty stand-ins for every file the default skins name, all in one folder.
void MakeScratch() {
  std::error_code ec;
  fs::create_directories(Scratch(), ec);
  for (auto it = fs::recursive_directory_iterator(VISTELLO_SKINS_DIR, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), VISTELLO_SKINS_DIR, ec);
    if (ec || !it->is_regular_file(ec)) continue;
    // Skin folders are flattened: "glass/sounds/x.wav" becomes "sounds/x.wav".
    fs::path flat;
    for (auto part = std::next(rel.begin()); part != rel.end(); ++part) flat /= *part;
    for (const fs::path& p : {rel, flat}) {
      if (p.empty() || p.filename() == "skin.ini" || p.filename() == "init.ini") continue;
      fs::create_directories(Scratch() / p.parent_path(), ec);
      std::ofstream(Scratch() / p);
    }
  }
}

void WriteText(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeScratch();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  InitData init;
  if (CheckInitData(bytes, init) == InitCheck::Ok) {
    if (init.skinCount < 0 || init.skinCount > kMaxSkins) __builtin_trap();
    if (size < kInitFixedSize + 4 * static_cast<std::size_t>(init.skinCount)) __builtin_trap();
  }
  (void)DecodeInitData(bytes);

  SkinRecord record;
  if (ParseSkinRecord(bytes, record) == SkinError::None) {
    if (record.slotCount > kMaxSlots || record.glyphCount < 1 || record.glyphCount > kMaxGlyphs ||
        record.digitCount < 1 || record.digitCount > kMaxDigits)
      __builtin_trap();
  }

  // A skin description the reader accepts must give a record the loader accepts.
  WriteText(Scratch() / "skin.ini", data, size);
  SkinSource skin;
  std::string error;
  if (ReadSkinSource(Scratch().string(), skin, error)) {
    const std::vector<std::uint8_t> built = BuildSkinRecord(skin, {1, 2, 3, 4, 5}, [](const std::string&) { return 9u; });
    SkinRecord parsed;
    if (ParseSkinRecord(built, parsed) != SkinError::None) __builtin_trap();
    if (parsed.digitCount != skin.digitCount || parsed.glyphCount != skin.glyphCount) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }

  // Likewise an init description.
  WriteText(Scratch() / "init.ini", data, size);
  InitSource initSource;
  error.clear();
  if (ReadInitSource((Scratch() / "init.ini").string(), initSource, error)) {
    std::vector<std::uint32_t> ids(initSource.skins.size());
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = SkinEntryId(static_cast<int>(i));
    const std::vector<std::uint8_t> built = BuildInitRecord(initSource, ids, kAboutPictureId);
    InitData decoded;
    const InitCheck check = CheckInitData(built, decoded);
    if (VersionSupported(initSource.version) ? check != InitCheck::Ok : check != InitCheck::UnsupportedVersion)
      __builtin_trap();
    if (decoded.skinCount != static_cast<int>(ids.size()) && check == InitCheck::Ok) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
