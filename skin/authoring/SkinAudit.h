// What a skin that loads may still show wrongly, checked over the loaded skin
// with the program's own loader, pictures and wave parser: `brsc check` runs it
// after every load, and `brsc pack-skins` over the archive it is about to write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "skin/SkinLoader.h"
#include "skin/SkinPictureSet.h"
#include "skin/SkinSession.h"

namespace vistello::skin {

struct SkinProblem {
  enum class Source { Picture, Sound };
  Source source = Source::Picture;
  SkinPicture picture = SkinPicture::Base;  // for Source::Picture
  std::uint32_t soundId = 0;                // for Source::Sound
  std::string text;                         // what is wrong, in English
};

// The problems of the skin `loader` has just loaded into `pictures`: a button
// sheet that does not hold every present button's three pictures, a glyph
// strip without a cell for every glyph the display draws, 32-bit pictures
// whose colour exceeds their alpha (not premultiplied), and button sounds the
// player cannot parse.
std::vector<SkinProblem> AuditLoadedSkin(const SkinLoader& loader, const SkinPictureSet& pictures);

// One catalogue skin of an archive, loaded as the program loads it.
struct SkinCheck {
  int slot = 0;
  CatalogueItem item;       // its names, as the catalogue holds them
  bool loaded = false;
  // The program's message when the load failed; none when the archive did
  // not open again.
  std::optional<MessageId> loadMessage;
  std::vector<SkinProblem> problems;  // of a skin that loaded
  bool Ok() const { return loaded && problems.empty(); }
};

struct ArchiveCheck {
  StartUp start;                  // the program's start-up checks
  std::vector<SkinCheck> skins;   // one per catalogue slot, after a good start
  bool Ok() const;
};

// The program's start-up over the archive at `path`, then every catalogue
// skin loaded and audited.
ArchiveCheck CheckArchive(const std::string& path);

// What a start-up or load message says, in the tools' English (the program's
// own words in each language are the shell's catalogue).
const char* MessageIdText(MessageId message);

// The picture's role as the skin description names it ("base", "buttons", ...).
const char* PictureRoleName(SkinPicture which);

}  // namespace vistello::skin
