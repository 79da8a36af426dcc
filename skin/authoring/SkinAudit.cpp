/*
 * Audits a skin after it has loaded. AuditLoadedSkin runs four checks in order over the loader's
 * geometry and buttons and the loaded pictures: the button sheet, the glyph strip,
 * premultiplication, then sounds. Every finding is appended to one vector. CheckArchive runs the
 * program's own session over an archive file, loads each catalogue slot in turn and audits the
 * slots that load. A message sink that keeps only the last message shown lets each failed load be
 * paired with its message. MessageIdText and PictureRoleName turn enum values into the English
 * words used in findings and reports.
 */
#include "skin/authoring/SkinAudit.h"

#include <algorithm>
#include <set>

#include "engine/Calculator.h"
#include "skin/Messages.h"
#include "sound/WaveImage.h"

namespace vistello::skin {
namespace {

// The highest glyph code the display draws: the overflow mark, after the
// error mark and the operator indicators.
constexpr int kHighestGlyph = kGlyphOverflow;
// The strip check looks only at kHighestGlyph's rectangle. These assertions keep that code at or
// above the error, divide and infinity codes, and inside the glyph rectangle table it indexes.
static_assert(kHighestGlyph >= kGlyphError && kHighestGlyph >= kSymDivide && kHighestGlyph >= kGlyphInfinity);
static_assert(kHighestGlyph < kGlyphRects);

// Formats a size as width, "x", height; for example 64 and 32 give "64x32".
std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Each present button needs a sheet area one button wide and three button heights tall, starting
// at its sheet position. For example, a 40x20 button at 0,100 needs a sheet at least 40 wide and
// 160 tall. Slots are walked up to the smaller of the skin's slot count and kMaxSlots.
void AuditSheet(const SkinLoader& loader, const DirectBmp& sheet, std::vector<SkinProblem>& out) {
  const SkinGeometry& g = loader.Geometry();
  for (int code = 0; code < std::min(g.slotCount, kMaxSlots); ++code) {
    const ButtonEntry& b = loader.Buttons()[static_cast<std::size_t>(code)];
    if (!b.present) continue;
    const ButtonSlot& s = b.slot;
    // Normal, hover and pressed pictures lie one below the other.
    const std::int64_t right = std::int64_t{s.SheetX()} + s.Width();
    // Both edges are summed in 64 bits, so large coordinates cannot wrap before they are compared
    // with the sheet size.
    const std::int64_t bottom = std::int64_t{s.SheetY()} + 3 * std::int64_t{s.Height()};
    // A zero or negative size, or a negative sheet position, counts as not held, just like a
    // picture that runs past the sheet.
    if (s.Width() <= 0 || s.Height() <= 0 || s.SheetX() < 0 || s.SheetY() < 0 || right > sheet.Width() ||
        bottom > sheet.Height()) {
      out.push_back({SkinProblem::Source::Picture, SkinPicture::ButtonSheet, 0,
                     "the button sheet (" + Size(sheet.Width(), sheet.Height()) + ") does not hold button " +
                         std::to_string(code) + " (" + Size(s.Width(), s.Height()) + " at " +
                         std::to_string(s.SheetX()) + "," + std::to_string(s.SheetY()) +
                         ", three pictures stacked)"});
      return;  // one line per picture; the author fixes the sheet as a whole
    }
  }
}

// Passes when cells have a positive size and the highest glyph's right edge lies within the strip.
// For example, with a strip 200 wide and a right edge of 210, one finding is added.
void AuditStrip(const SkinLoader& loader, const DirectBmp& strip, std::vector<SkinProblem>& out) {
  const SkinGeometry& g = loader.Geometry();
  const SkinRect& last = g.glyphs[kHighestGlyph];
  if (g.cellWidth > 0 && g.cellHeight > 0 && last.right <= strip.Width()) return;
  out.push_back({SkinProblem::Source::Picture, SkinPicture::DigitStrip, 0,
                 "the glyph strip (" + Size(strip.Width(), strip.Height()) + ", " + std::to_string(g.glyphCount) +
                     " cells) has no cell for glyph " + std::to_string(kHighestGlyph) + "; the display needs " +
                     std::to_string(kHighestGlyph + 1) + " cells at least one pixel wide"});
}

// Premultiplied colour never exceeds its alpha; the window shows such pixels
// wrongly (too bright, or wrapped around where they are blended).
void AuditPremultiplied(SkinPicture which, const DirectBmp& picture, std::vector<SkinProblem>& out) {
  // Only 32-bit pictures carry alpha; pictures of any other depth are skipped.
  if (picture.Depth() != 32) return;
  std::int64_t count = 0;
  int firstX = 0, firstY = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.Row(y);
    // Rows the picture cannot give are skipped rather than counted.
    if (row == nullptr) continue;
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint8_t* p = row + 4 * x;
      // Bytes 0 to 2 are colour and byte 3 is alpha. For example, the pixel 200,10,10,128 counts
      // because 200 exceeds 128.
      if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) {
        // Only the first offending pixel met (rows in increasing y, then x) is kept for the
        // message; count keeps growing for the total.
        if (count++ == 0) firstX = x, firstY = y;
      }
    }
  }
  if (count == 0) return;
  out.push_back({SkinProblem::Source::Picture, which, 0,
                 std::string("the ") + PictureRoleName(which) + " picture is not premultiplied: " +
                     std::to_string(count) + " pixels have colour above their alpha, the first at " +
                     std::to_string(firstX) + "," + std::to_string(firstY)});
}

// Returns nullptr for a usable wave, otherwise a phrase that completes "sound N of button M …".
// Checks run in this order: empty input, the parser's verdict, the format fields, then the sample
// data.
const char* WaveFault(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return "is empty";
  const sound::WaveScan scan = sound::ScanWave(data, size);
  switch (scan.result) {
    case sound::WaveParse::Ok: break;
    case sound::WaveParse::NotRiff: return "is not a RIFF file";
    case sound::WaveParse::NotWave: return "is a RIFF file but not WAVE";
    default: return "cannot be read";
  }
  // A zero format tag, channel count or block alignment leaves the samples unplayable, so it is
  // reported even though the parse succeeded.
  if (scan.format.formatTag == 0 || scan.format.channels == 0 || scan.format.blockAlign == 0)
    return "has no usable format (fmt ) chunk";
  if (!scan.hasData || scan.dataPresent == 0) return "has no samples (data chunk)";
  return nullptr;
}

// The seen set spans the whole skin, so a sound id shared by several buttons is checked and
// reported once. The report names the lowest-coded button that uses it, because codes are walked
// upward.
void AuditSounds(const SkinLoader& loader, std::vector<SkinProblem>& out) {
  std::set<std::uint32_t> seen;
  const SkinGeometry& g = loader.Geometry();
  for (int code = 0; code < std::min(g.slotCount, kMaxSlots); ++code) {
    const ButtonEntry& b = loader.Buttons()[static_cast<std::size_t>(code)];
    if (!b.present) continue;
    for (int j = 0; j < std::min(b.soundCount, kSoundsPerButton); ++j) {
      const std::uint32_t id = b.slot.SoundId(j);
      if (!seen.insert(id).second) continue;
      if (const char* fault = WaveFault(b.soundData[static_cast<std::size_t>(j)], b.soundSize[static_cast<std::size_t>(j)]))
        out.push_back({SkinProblem::Source::Sound, SkinPicture::Base, id,
                       "sound " + std::to_string(id) + " of button " + std::to_string(code) + " " + fault});
    }
  }
}

}  // namespace

// The words match the [pictures] keys of skin.ini, so authors see the name they wrote. "?" covers
// values outside the enumerators.
const char* PictureRoleName(SkinPicture which) {
  switch (which) {
    case SkinPicture::Base: return "base";
    case SkinPicture::ButtonSheet: return "buttons";
    case SkinPicture::DigitStrip: return "digits";
    case SkinPicture::DisplayBackground: return "display";
    case SkinPicture::DisplayOverlay: return "overlay";
  }
  return "?";
}

// The sheet and strip checks come first, then premultiplication over every picture role, then
// sounds, so findings keep that order.
std::vector<SkinProblem> AuditLoadedSkin(const SkinLoader& loader, const SkinPictureSet& pictures) {
  std::vector<SkinProblem> out;
  AuditSheet(loader, pictures.Get(SkinPicture::ButtonSheet), out);
  AuditStrip(loader, pictures.Get(SkinPicture::DigitStrip), out);
  for (int i = 0; i < kPictureCount; ++i) {
    const auto which = static_cast<SkinPicture>(i);
    // A skin whose geometry has no overlay is not checked for it, even if the picture set holds
    // one.
    if (which == SkinPicture::DisplayOverlay && !loader.Geometry().hasOverlay) continue;
    AuditPremultiplied(which, pictures.Get(which), out);
  }
  AuditSounds(loader, out);
  return out;
}

// A good start with no catalogue skins is Ok, since all_of holds over an empty list.
bool ArchiveCheck::Ok() const {
  return start.Ok() && std::all_of(skins.begin(), skins.end(), [](const SkinCheck& c) { return c.Ok(); });
}

namespace {

// Records only the latest message; the kind is dropped, so a later message replaces an earlier
// one.
class CapturedMessages final : public MessageSink {
 public:
  void ShowMessage(MessageKind, MessageId message) override { last = message; }
  std::optional<MessageId> last;
};

}  // namespace

const char* MessageIdText(MessageId message) {
  switch (message) {
    // Each case returns fixed English text. A value outside the enumerators falls through to
    // "unknown message".
    case MessageId::InitFailed: return "no initialization data (3)";
    case MessageId::TooManySkins: return "more skins than the catalogue holds";
    case MessageId::UnsupportedVersion: return "initialization data of an unsupported version";
    case MessageId::BadInitData: return "damaged initialization data";
    case MessageId::BadSkinData: return "damaged skin data";
    case MessageId::AlreadyRunning: return "already running";
    case MessageId::SkinLoad: return "the skin could not be read (Err:-1)";
    case MessageId::SkinFormat: return "an unsupported or damaged skin record (Err:-2)";
    case MessageId::SkinPicture: return "a required picture could not be loaded (Err:-3)";
    case MessageId::SkinOverlay: return "a picture could not be loaded (Err:-4)";
    case MessageId::SkinSoundRead: return "a sound could not be read (Err:-5)";
    case MessageId::SkinSoundLookup: return "a sound could not be found (Err:-6)";
    case MessageId::SkinSoundMemory: return "no memory for the sounds (Err:-7)";
  }
  return "unknown message";
}

// When start-up fails, the result has no skins and only start says why.
ArchiveCheck CheckArchive(const std::string& path) {
  ArchiveCheck result;
  CapturedMessages messages;
  SkinHooks hooks;
  SkinSession session(messages, hooks);
  result.start = session.StartFromFile(path);
  if (!result.start.Ok()) return result;
  for (int n = 0; n < session.Init().skinCount; ++n) {
    SkinCheck c;
    c.slot = n;
    c.item = session.Catalogue()[static_cast<std::size_t>(n)];
    // The message is cleared before each load, so a message from an earlier slot is never
    // attributed to this one.
    messages.last.reset();
    c.loaded = session.LoadSkin(n);
    if (c.loaded) {
      c.problems = AuditLoadedSkin(session.Loader(), session.Pictures());
    } else {
      // If the load fails without the session showing any message, loadMessage stays empty.
      c.loadMessage = messages.last;
    }
    result.skins.push_back(std::move(c));
  }
  return result;
}

}  // namespace vistello::skin
