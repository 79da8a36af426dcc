// Skin sources as skin authors write them: one description file per skin
// folder ("skin.ini") and one for the initialization data ("init.ini"), both
// UTF-8 key = value text. This turns them into the archive's records and a
// plan of every entry an archive of the skins holds; the archive tool writes
// the plan (encoding pictures and copying sounds, SkinPack.h). The format is
// documented in skins/README.md. Part of the authoring library: tools and
// tests link it, the program does not.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "skin/InitData.h"
#include "skin/SkinRecord.h"

namespace vistello::skin {

// How a picture is stored in its graphic entry.
enum class Storage { Plain, Lzss, Jpeg };

struct PictureSource {
  std::string path;  // resolved against the description's folder
  Storage storage = Storage::Lzss;
};

struct ButtonSource {
  int code = 0;
  std::uint8_t key1 = 0;
  std::uint8_t key2 = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int sheetX = 0, sheetY = 0;
  std::vector<std::string> sounds;  // resolved paths, at most five
};

struct SkinSource {
  std::string folder;  // the skin's folder
  std::string name;    // UTF-8
  std::string nameEn;  // UTF-8; empty for none
  int slotCount = 0;   // highest button code + 1 unless given
  int glyphCount = 0;
  int digitCount = 0;
  int pointShift = 0;
  int zeroKeyCount = 2;
  std::array<std::uint8_t, kOptionCount> options{};
  std::array<std::optional<PictureSource>, kPictureCount> pictures;  // overlay optional
  int displayX = 0, displayY = 0;
  int areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
  std::array<CellPosition, kCellRects> cells{};
  bool memoryCell = false;  // `memory` given: cells[kCellMemory] places the memory indicator
  std::vector<ButtonSource> buttons;  // in code order
  int recordMode = 3, pictureMode = 2, soundMode = 1;  // encryption modes of its entries
};

struct InitSource {
  std::array<std::int8_t, 4> version{1, 0, 0, 0};
  bool journal = true;
  bool clearOnRun = false;
  bool autoClear = false;
  bool singleInstance = false;
  bool perExeLock = false;
  std::vector<std::string> skins;  // skin folders in catalogue order
  AboutLayout about;               // texts already in Shift-JIS
  std::optional<PictureSource> aboutPicture;
  int mode = 3;
};

// Reads `dir`/skin.ini. On false `error` names the file, line and problem.
bool ReadSkinSource(const std::string& dir, SkinSource& out, std::string& error);
// Reads an init.ini.
bool ReadInitSource(const std::string& path, InitSource& out, std::string& error);

// The 4096-byte record of a skin, with its pictures' ids (0 for none) and a
// sound id for each sound path.
std::vector<std::uint8_t> BuildSkinRecord(const SkinSource& skin, const std::array<std::uint32_t, kPictureCount>& pictureIds,
                                          const std::function<std::uint32_t(const std::string&)>& soundId);
// The initialization record (512 bytes plus the slot table).
std::vector<std::uint8_t> BuildInitRecord(const InitSource& init, std::span<const std::uint32_t> skinIds,
                                          std::uint32_t aboutImageId);

// Entry ids of an archive of skins: Skin k + 1 for catalogue slot k; graphic
// 1 for the about picture and 100 × (k + 1) + 1..5 for slot k's pictures;
// sound 1000 × (k + 1) + 1, 2, ... for slot k's distinct sound files in order
// of first use (buttons in code order, sounds in list order).
inline constexpr std::uint32_t kAboutPictureId = 1;
std::uint32_t SkinEntryId(int slot);
std::uint32_t PictureEntryId(int slot, SkinPicture which);
std::uint32_t SoundEntryId(int slot, int index);

struct PackEntry {
  enum class Kind {
    Bytes,    // `bytes` are the content
    Picture,  // the PNG at `path`, stored as `storage`; 32-bit colour with alpha
    Sound,    // the WAVE file at `path`, copied as it is
  };
  Kind kind = Kind::Bytes;
  std::uint32_t type = 0;
  std::uint32_t id = 0;
  int mode = 0;  // encryption mode 0-3
  std::vector<std::uint8_t> bytes;
  std::string path;  // the file read (Picture, Sound) or described (Bytes: skin.ini, init.ini)
  Storage storage = Storage::Lzss;
  std::vector<std::uint8_t> name;    // the NAME sub-chunk's data (with its zero); empty for none
  std::vector<std::uint8_t> nameEn;  // the English name's sub-chunk data (with its zero); empty for none
};

// Reads `skinsDir`/init.ini and every skin it lists, and plans the archive.
bool PlanSkinArchive(const std::string& skinsDir, std::vector<PackEntry>& plan, std::string& error);

}  // namespace vistello::skin
