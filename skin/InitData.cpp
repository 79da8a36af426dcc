/*
 * Decodes and checks the initialization record and builds the skin catalogue from it. LoadInitData
 * reads at most kInitMaxReadSize bytes of the entry into a zeroed buffer. CheckInitData then
 * checks the length, slot count and version over the fields DecodeInitData takes out. Each used
 * slot's skin entry then gives its NAME and, when readable, its NmEn sub-chunk, converted from
 * Shift-JIS to UTF-8 and given a menu caption. InitCheckMessage and InitCheckKind turn a failed
 * check into what the user is shown.
 */
#include "skin/InitData.h"

#include <algorithm>

#include "platform/ShiftJis.h"
#include "skin/ResourceTypes.h"

namespace vistello::skin {
namespace {

// Slot i takes the i-th character as its access key, so slots 0-9 get digits and 10-35 get
// letters.
constexpr std::string_view kAccessKeys = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

Bounds LoadBounds(std::span<const std::uint8_t> b, std::size_t at) {
  return Bounds{LoadS16(b, at), LoadS16(b, at + 2), LoadS16(b, at + 4), LoadS16(b, at + 6)};
}

// A zero-terminated text inside a fixed field; a field without its zero ends at the field.
std::string LoadText(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  // An offset at or past the end gives an empty text, and the size is cut so the field never runs
  // beyond the span: with 300 bytes of content, a 48-byte field at 296 yields at most 4 bytes.
  if (at >= b.size()) return {};
  size = std::min(size, b.size() - at);
  auto field = b.subspan(at, size);
  auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

}  // namespace

// Ok and NoRecord both fall through to InitFailed, the "(3)" message for a missing record.
MessageId InitCheckMessage(InitCheck check) {
  switch (check) {
    case InitCheck::Ok:
    case InitCheck::NoRecord: break;
    case InitCheck::TooManySkins: return MessageId::TooManySkins;
    case InitCheck::UnsupportedVersion: return MessageId::UnsupportedVersion;
    case InitCheck::BadInitData: return MessageId::BadInitData;
    case InitCheck::BadSkinData: return MessageId::BadSkinData;
  }
  return MessageId::InitFailed;
}

// Only TooManySkins is a warning; every other value, Ok included, reports as an error.
MessageKind InitCheckKind(InitCheck check) {
  return check == InitCheck::TooManySkins ? MessageKind::Warning : MessageKind::Error;
}

// Each byte is compared as signed, so {1,0,0,0} and {-1,0,0,0} pass while {2,0,0,0} or {1,1,0,0}
// are refused.
bool VersionSupported(const std::array<std::int8_t, 4>& version) {
  return version[0] <= 1 && version[1] <= 0 && version[2] <= 0 && version[3] <= 0;
}

InitData DecodeInitData(std::span<const std::uint8_t> c) {
  namespace L = init_layout;
  InitData d;
  d.skinCount = LoadS32(c, L::kSkinCount);
  for (std::size_t i = 0; i < 4; ++i) d.version[i] = LoadS8(c, L::kVersion + i);
  d.journalEnabled = LoadU8(c, L::kJournal) != 0;
  d.clearOnRunDefault = LoadU8(c, L::kClearOnRun) != 0;
  d.autoClear = LoadU8(c, L::kAutoClear) != 0;
  d.initFlags = LoadU8(c, L::kInitFlags);
  AboutLayout& a = d.about;
  a.clientWidth = LoadS16(c, L::kClientWidth);
  a.clientHeight = LoadS16(c, L::kClientHeight);
  a.okBounds = LoadBounds(c, L::kOkBounds);
  a.aboutImageId = LoadU32(c, L::kAboutImageId);
  a.imageLeft = LoadS16(c, L::kImageLeft);
  a.imageTop = LoadS16(c, L::kImageTop);
  a.nameBounds = LoadBounds(c, L::kNameBounds);
  a.versionBounds = LoadBounds(c, L::kVersionBounds);
  a.notice1Bounds = LoadBounds(c, L::kNotice1Bounds);
  a.notice2Bounds = LoadBounds(c, L::kNotice2Bounds);
  a.clockName = LoadText(c, L::kClockName, L::kClockNameSize);
  a.versionText = LoadText(c, L::kVersionText, L::kVersionTextSize);
  a.notice1 = LoadText(c, L::kNotice1, L::kNotice1Size);
  a.notice2 = LoadText(c, L::kNotice2, L::kNotice2Size);
  // The count is clamped to 0..kMaxSkins so no slot id is read past skinIds: a count of 20 reads
  // 16 ids, and -3 reads none.
  const int slots = std::clamp(d.skinCount, 0, kMaxSkins);
  for (int i = 0; i < slots; ++i) d.skinIds[i] = LoadU32(c, L::kSkinIds + 4 * static_cast<std::size_t>(i));
  return d;
}

InitCheck CheckInitData(std::span<const std::uint8_t> content, InitData& out) {
  // Without the fixed part not even the about layout could be read.
  if (content.size() < kInitFixedSize) return InitCheck::BadInitData;
  InitData d = DecodeInitData(content);
  // The order fixes which message wins: an oversized count is reported before the version, and a
  // negative count only after it.
  if (d.skinCount > kMaxSkins) return InitCheck::TooManySkins;
  if (!VersionSupported(d.version)) return InitCheck::UnsupportedVersion;
  if (d.skinCount < 0) return InitCheck::BadInitData;
  // The slot table must be whole: a count of 3 needs 512 + 12 = 524 bytes.
  if (content.size() < kInitFixedSize + 4 * static_cast<std::size_t>(d.skinCount)) return InitCheck::BadInitData;
  out = d;
  return InitCheck::Ok;
}

std::string MenuCaption(std::string_view name, int slot) {
  std::string caption(name);
  caption += "(&";
  if (slot >= 0 && static_cast<std::size_t>(slot) < kAccessKeys.size()) caption += kAccessKeys[slot];
  caption += ')';
  return caption;
}

InitCheck LoadInitData(SkinArchive& archive, InitData& out, std::vector<CatalogueItem>& catalogue) {
  // On a failure in the slot loop the catalogue keeps the items of the slots before the failing
  // one, and `out` is not written.
  catalogue.clear();
  const int type = archive.FindType(kTypeInit);
  const int entry = type < 0 ? -1 : archive.FindEntry(type, kInitDataId);
  if (entry < 0) return InitCheck::NoRecord;
  const std::int64_t size = archive.EntryContentSize(type, entry);
  if (size < 0) return InitCheck::NoRecord;
  // The program reads no further than the largest slot table; a longer record
  // is not held in memory whole.
  std::array<std::uint8_t, kInitMaxReadSize> buffer{};
  // A zero-length entry skips the read; its empty content then fails the fixed-size check as
  // BadInitData.
  const std::int64_t want = std::min<std::int64_t>(size, static_cast<std::int64_t>(buffer.size()));
  const std::int64_t got = want == 0 ? 0 : archive.ReadEntryContent(type, entry, 0, buffer.data(), want);
  // A short or failed read counts as a missing record, not as bad data.
  if (got != want) return InitCheck::NoRecord;

  InitData d;
  const InitCheck check = CheckInitData(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)), d);
  if (check != InitCheck::Ok) return check;

  for (int i = 0; i < d.skinCount; ++i) {
    // A zero id in a used slot is refused here, slot by slot, after the earlier slots' names are
    // already in the catalogue.
    if (d.skinIds[i] == 0) return InitCheck::BadInitData;
    // The whole buffer starts zeroed, so a name stored without its zero still ends inside it.
    std::array<std::uint8_t, 256> name{};
    ResStatus status = kStatusNotFound;
    const int skinType = archive.FindType(kTypeSkin);
    const int skinEntry = skinType < 0 ? -1 : archive.FindEntry(skinType, d.skinIds[i]);
    if (skinEntry >= 0) status = archive.ReadSubChunk(skinType, skinEntry, name, kTagName);
    // A missing Skin type or entry leaves kStatusNotFound and so gives BadSkinData; only a missing
    // NAME sub-chunk is let through, as an empty name.
    if (status != kStatusOk && status != kStatusNoSubChunk) return InitCheck::BadSkinData;
    if (status == kStatusNoSubChunk) name.fill(0);
    // Forcing the last byte to zero keeps the C-string read below within the 256 bytes even when
    // all 255 data bytes are non-zero.
    name.back() = 0;
    CatalogueItem item;
    item.nameCp932.assign(reinterpret_cast<const char*>(name.data()));
    item.name = platform::Cp932ToUtf8(item.nameCp932);
    item.caption = MenuCaption(item.name, i);
    // The English name is an extra: one that cannot be read leaves the name above.
    std::array<std::uint8_t, 256> nameEn{};
    // The skin entry is known to exist here; any status but kStatusOk, a missing NmEn included,
    // leaves nameEn empty.
    if (archive.ReadSubChunk(skinType, skinEntry, nameEn, kTagNameEn) == kStatusOk) {
      nameEn.back() = 0;
      item.nameEn = platform::Cp932ToUtf8(reinterpret_cast<const char*>(nameEn.data()));
    }
    catalogue.push_back(std::move(item));
  }
  // `out` is written only once every slot has passed.
  out = d;
  return InitCheck::Ok;
}

}  // namespace vistello::skin
