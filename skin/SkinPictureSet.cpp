/*
 * Decodes graphic entries into the set's own bitmaps for the skin loader and reports each
 * picture's size.
 */
#include "skin/SkinPictureSet.h"

#include "skin/Graphic.h"

namespace vistello::skin {

bool SkinPictureSet::LoadPicture(SkinPicture which, int typeIndex, int entryIndex, bool force32, PictureSize& size) {
  DirectBmp& target = Get(which);
  if (!LoadGraphic(archive_, {typeIndex, entryIndex}, target, force32, false)) {
    // A failed decode reports a zero size along with false.
    size = {};
    return false;
  }
  size = {target.Width(), target.Height()};
  return true;
}

void SkinPictureSet::DropPicture(SkinPicture which) { Get(which).Release(); }

}  // namespace vistello::skin
