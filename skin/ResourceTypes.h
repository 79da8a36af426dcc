// The resource types and the sub-chunk tags the skin code reads.
#pragma once

#include <cstdint>

#include "resutil/Bytes.h"

namespace vistello::skin {

inline constexpr std::uint32_t kTypeInit = FourCC("ClcI");
inline constexpr std::uint32_t kTypeSkin = FourCC("Skin");
inline constexpr std::uint32_t kTypeGraphic = FourCC("CCGf");
inline constexpr std::uint32_t kTypeSound = FourCC("CCSw");
inline constexpr std::uint32_t kTagName = FourCC("NAME");
// A skin's English name beside NAME, in the same encoding; optional, and
// readers that do not know it pass it by.
inline constexpr std::uint32_t kTagNameEn = FourCC("NmEn");

}  // namespace vistello::skin
