/*
 * Turns a pack plan into archive bytes and checks the archive it made. PackSkinArchive builds each
 * entry's content in plan order: stored bytes copied, a sound file read whole, or a PNG
 * size-checked from its header and then encoded as a graphic. Each entry goes to the archive
 * writer under a type index registered on first use. CheckPackedSkins reopens a written archive
 * through CheckArchive and traces each finding back to a plan entry's source path by type and id.
 * PackSkinsFolder chains planning and packing.
 */
#include "skin/authoring/SkinPack.h"

#include <exception>
#include <map>

#include "platform/FileIo.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"
#include "skin/Graphic.h"
#include "skin/ResourceTypes.h"
#include "skin/authoring/SkinAudit.h"

namespace vistello::skin {
namespace {

// Lzss, and any value outside the three enumerators, maps to GraphicStorage::Lzss.
GraphicStorage ToGraphic(Storage storage) {
  switch (storage) {
    case Storage::Plain: return GraphicStorage::Plain;
    case Storage::Jpeg: return GraphicStorage::Jpeg;
    case Storage::Lzss: break;
  }
  return GraphicStorage::Lzss;
}

// Reads the whole file, capped at kMaxToolInputSize. Unreadable, or any status not named here,
// reports "cannot read".
bool ReadSound(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  switch (platform::ReadWholeFile(path, kMaxToolInputSize, out)) {
    case platform::ReadStatus::Ok: return true;
    case platform::ReadStatus::Missing: error = path + ": cannot open"; return false;
    case platform::ReadStatus::TooLarge: error = path + ": too large"; return false;
    case platform::ReadStatus::Unreadable: break;
  }
  error = path + ": cannot read";
  return false;
}

// Fills content from one plan entry: Bytes entries are copied, Sound entries are read from disk,
// and Picture entries are checked and encoded. On false, error is set by whichever step failed.
bool BuildContent(const PackEntry& e, std::vector<std::uint8_t>& content, std::string& error) {
  switch (e.kind) {
    case PackEntry::Kind::Bytes:
      content = e.bytes;
      return true;
    case PackEntry::Kind::Sound:
      return ReadSound(e.path, content, error);
    case PackEntry::Kind::Picture: {
      std::uint32_t width = 0, height = 0;
      if (!ReadPngSize(e.path, width, height, error)) return false;
      // Every picture is held to the 32-bit limit, the base picture's.
      if (!PictureWithinLimits(width, height, 32, true)) {
        // Shifting the byte limit by 20 gives it in whole mebibytes, rounded down.
        error = e.path + ": too large for the calculator (" + std::to_string(width) + "x" + std::to_string(height) +
                " pixels; at most 65535 a side and " + std::to_string(DirectBmp::kMaxPixelBytes >> 20) +
                " MiB of 32-bit pixels)";
        return false;
      }
      // 32-bit rows as the PNG stores them (premultiplied where alpha is
      // partial); a JPEG keeps colour only and records depth 24.
      return BuildGraphicEntryFromPng(e.path, ToGraphic(e.storage), content, error);
    }
  }
  error = "unknown entry kind";
  return false;
}

}  // namespace

// Stops at the first entry whose content cannot be built. archive is assigned only when Build
// succeeds, so on false it keeps its previous bytes.
bool PackSkinArchive(const std::vector<PackEntry>& plan, std::vector<std::uint8_t>& archive, std::string& error) {
  ArchiveWriter writer({.keySeed = kSkinPackKeySeed});
  std::map<std::uint32_t, int> typeIndex;  // types in order of first use
  for (const PackEntry& e : plan) {
    // The placeholder 0 is replaced by AddType only when the type is new. AddType therefore runs
    // once per type, in plan order, whatever the map's key order.
    auto [it, added] = typeIndex.try_emplace(e.type, 0);
    if (added) it->second = writer.AddType(e.type);
    ArchiveEntry entry{.id = e.id, .mode = static_cast<std::uint8_t>(e.mode)};
    if (!BuildContent(e, entry.content, error)) return false;
    if (!e.name.empty()) entry.subChunks.push_back({kTagName, e.name});
    if (!e.nameEn.empty()) entry.subChunks.push_back({kTagNameEn, e.nameEn});
    writer.AddEntry(it->second, std::move(entry));
  }
  try {
    // A Build failure arrives as an exception; its message becomes error.
    archive = writer.Build();
  } catch (const std::exception& ex) {
    error = ex.what();
    return false;
  }
  return true;
}

std::vector<std::string> CheckPackedSkins(const std::string& archivePath, const std::vector<PackEntry>& plan) {
  // Finds the first plan entry with this type and id that has a path. When none matches, the
  // archive itself is named.
  auto source = [&](std::uint32_t type, std::uint32_t id) -> std::string {
    for (const PackEntry& e : plan) {
      if (e.type == type && e.id == id && !e.path.empty()) return e.path;
    }
    return archivePath;
  };
  std::vector<std::string> failures;
  const ArchiveCheck check = CheckArchive(archivePath);
  // A refused start-up is the only line, since no skin was loaded.
  if (!check.start.Ok()) {
    failures.push_back(source(kTypeInit, kInitDataId) + ": refused by the calculator: " +
                       MessageIdText(InitCheckMessage(check.start.check)));
    return failures;
  }
  for (const SkinCheck& c : check.skins) {
    const std::string description = source(kTypeSkin, SkinEntryId(c.slot));
    // A skin that failed to load has no problems, so at most this one line comes from it.
    if (!c.loaded) {
      failures.push_back(description + ": refused by the calculator: " +
                         (c.loadMessage ? MessageIdText(*c.loadMessage) : "the archive does not open again"));
    }
    for (const SkinProblem& p : c.problems) {
      // Sound findings carry their entry id directly; picture findings rebuild the graphic id from
      // the slot and role, as the plan assigned it.
      const std::string file = p.source == SkinProblem::Source::Sound
                                   ? source(kTypeSound, p.soundId)
                                   : source(kTypeGraphic, PictureEntryId(c.slot, p.picture));
      failures.push_back(file + ": " + p.text);
    }
  }
  return failures;
}

// PackSkinArchive runs only if planning succeeded; error holds the message of whichever step
// failed.
bool PackSkinsFolder(const std::string& skinsDir, std::vector<std::uint8_t>& archive, std::string& error) {
  std::vector<PackEntry> plan;
  return PlanSkinArchive(skinsDir, plan, error) && PackSkinArchive(plan, archive, error);
}

}  // namespace vistello::skin
