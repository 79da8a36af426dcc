// The text manifest that `brsc pack` builds an archive from.
#pragma once

#include <string>

#include "resutil/writer/ArchiveWriter.h"

namespace vistello::brsc {

// Adds the manifest's types and entries to `writer`. Relative paths are taken
// from the manifest's folder. On false, `error` says where and why.
bool LoadManifest(const std::string& manifestPath, ArchiveWriter& writer, std::string& error);

// "Skin" -> its tag; false unless exactly four bytes.
bool ParseFourCC(const std::string& text, std::uint32_t& tag);
// Four printable letters as they are, anything else as 0xXXXXXXXX.
std::string FourCCText(std::uint32_t tag);
// Decimal or 0x-hexadecimal, within 32 bits.
bool ParseU32(const std::string& text, std::uint32_t& value);

}  // namespace vistello::brsc
