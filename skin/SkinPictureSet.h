// The five pictures of a skin as DirectBmp bitmaps, filled from the archive's
// graphic entries as the skin loader asks for them. The window draws from
// them; the archive tool uses them to check that a skin loads.
#pragma once

#include <array>
#include <cstddef>

#include "render/DirectBmp.h"
#include "resutil/ResArchive.h"
#include "skin/SkinLoader.h"
#include "skin/SkinRecord.h"

namespace vistello::skin {

class SkinPictureSet final : public PictureLoader {
 public:
  // `archive` is the reader the loader opens for each pass; it must outlive this.
  explicit SkinPictureSet(ResArchive& archive) : archive_(archive) {}

  bool LoadPicture(SkinPicture which, int typeIndex, int entryIndex, bool force32, PictureSize& size) override;
  void DropPicture(SkinPicture which) override;

  DirectBmp& Get(SkinPicture which) { return pictures_[Index(which)]; }
  const DirectBmp& Get(SkinPicture which) const { return pictures_[Index(which)]; }
  DirectBmp& Base() { return Get(SkinPicture::Base); }

 private:
  static std::size_t Index(SkinPicture which) { return static_cast<std::size_t>(which); }

  ResArchive& archive_;
  std::array<DirectBmp, kPictureCount> pictures_;
};

}  // namespace vistello::skin
