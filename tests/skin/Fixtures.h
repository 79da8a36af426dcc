// In-memory stand-ins for the archive, the picture decoder and the window, and
// a byte builder for skin and initialization records.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "skin/InitData.h"
#include "skin/Messages.h"
#include "skin/ResourceTypes.h"
#include "skin/SkinArchive.h"
#include "skin/SkinLoader.h"
#include "skin/SkinRecord.h"

namespace vistello::skin::test {

using Bytes = std::vector<std::uint8_t>;

// One archive entry together with its switches for injected failures, which FakeArchive consults
// on every size query, read and sub-chunk read.
struct FakeEntry {
  std::uint32_t id = 0;
  Bytes content;
  std::map<std::uint32_t, Bytes> subChunks;
  std::optional<std::int64_t> claimedSize;  // a size that differs from the content's
  // Read together with claimedSize: with claimedSizeQueries at 1, the first EntryContentSize call
  // returns claimedSize and every later call returns the real content size; 0 means the real size
  // at once.
  int claimedSizeQueries = -1;              // size queries that see claimedSize (-1: all)
  // With failReadsAfter at 1, the first ReadEntryContent call succeeds and the second and every
  // later one fail.
  int failReadsAfter = -1;                  // reads beyond this many fail (-1: never)
  std::optional<ResStatus> subChunkStatus;  // a forced ReadSubChunk status
  // Counts read attempts, including failed ones, but only while failReadsAfter is 0 or more,
  // because the increment sits after that test.
  int reads = 0;
};

// Records what the loader does, in order, across the archive and the window.
struct EventLog {
  std::vector<std::string> events;
};

// Holds entries per four-character type. A type's index is its position in order_, fixed by its
// first Add, and an entry's index is its position in that type's list.
class FakeArchive : public SkinArchive {
 public:
  explicit FakeArchive(EventLog* log = nullptr) : log_(log) {}

  // The returned reference stays valid only until the next Add to the same type, since push_back
  // may move the list.
  FakeEntry& Add(std::uint32_t type, std::uint32_t id, Bytes content = {}) {
    auto& list = types_[type];
    FakeEntry e;
    e.id = id;
    e.content = std::move(content);
    list.push_back(std::move(e));
    // order_ never shrinks, so Remove leaves every type index unchanged.
    if (std::find(order_.begin(), order_.end(), type) == order_.end()) order_.push_back(type);
    return list.back();
  }
  // Returns the first entry with a matching id. An unknown type gets an empty list in types_ but
  // no place in order_.
  FakeEntry* Get(std::uint32_t type, std::uint32_t id) {
    for (FakeEntry& e : types_[type]) {
      if (e.id == id) return &e;
    }
    return nullptr;
  }
  // Drops every entry with this id. Later entries shift down, so their entry indexes change.
  void Remove(std::uint32_t type, std::uint32_t id) {
    auto& list = types_[type];
    list.erase(std::remove_if(list.begin(), list.end(), [&](const FakeEntry& e) { return e.id == id; }), list.end());
  }

  ResStatus Reopen() override {
    ++reopens;
    Log("reopen");
    return reopenStatus;
  }
  void Release() override {
    ++releases;
    Log("release");
  }
  // A type whose entries were all removed is reported as not found, even though it keeps its
  // index.
  int FindType(std::uint32_t fourcc) override {
    for (std::size_t i = 0; i < order_.size(); ++i) {
      if (order_[i] == fourcc && !types_[fourcc].empty()) return static_cast<int>(i);
    }
    return kResultNotFound;
  }
  int FindEntry(int typeIndex, std::uint32_t id) override {
    if (typeIndex < 0 || static_cast<std::size_t>(typeIndex) >= order_.size()) return kResultTypeRange;
    // The lookup is recorded before the search, so misses appear in lookups too; an out-of-range
    // type index is not recorded.
    lookups.emplace_back(order_[static_cast<std::size_t>(typeIndex)], id);
    const auto& list = types_[order_[static_cast<std::size_t>(typeIndex)]];
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].id == id) return static_cast<int>(i);
    }
    return kResultNotFound;
  }
  std::int64_t EntryContentSize(int t, int e) override {
    FakeEntry* entry = At(t, e);
    if (entry == nullptr) return kResultEntryRange;
    // A claimed size wins over the content size until its query budget reaches 0.
    if (entry->claimedSize && entry->claimedSizeQueries != 0) {
      if (entry->claimedSizeQueries > 0) --entry->claimedSizeQueries;
      return *entry->claimedSize;
    }
    return static_cast<std::int64_t>(entry->content.size());
  }
  // Returns the number of bytes copied. A length of 0 means "to the end", and longer requests are
  // clamped: with 10 bytes of content, offset 4 and length 100 give 6.
  std::int64_t ReadEntryContent(int t, int e, std::int64_t offset, std::uint8_t* buffer, std::int64_t length) override {
    FakeEntry* entry = At(t, e);
    if (entry == nullptr) return kResultEntryRange;
    // The injected failure is checked before the offset, so a failing read never reaches the range
    // test.
    if (entry->failReadsAfter >= 0 && entry->reads++ >= entry->failReadsAfter) return kResultShortRead;
    const auto size = static_cast<std::int64_t>(entry->content.size());
    // An offset equal to the size is accepted and yields 0 bytes.
    if (offset < 0 || offset > size) return kResultBadOffset;
    if (length == 0 || length > size - offset) length = size - offset;
    if (length > 0) std::memcpy(buffer, entry->content.data() + offset, static_cast<std::size_t>(length));
    return length;
  }
  // A forced status is returned before the tag is looked up. A found chunk is copied up to 255
  // bytes, and the rest of buffer is left as it was.
  ResStatus ReadSubChunk(int t, int e, std::array<std::uint8_t, 256>& buffer, std::uint32_t tag) override {
    FakeEntry* entry = At(t, e);
    if (entry == nullptr) return kStatusEntryRange;
    if (entry->subChunkStatus) return *entry->subChunkStatus;
    auto it = entry->subChunks.find(tag);
    if (it == entry->subChunks.end()) return kStatusNoSubChunk;
    std::copy_n(it->second.begin(), std::min<std::size_t>(it->second.size(), 255), buffer.begin());
    return kStatusOk;
  }

  // Ids looked up in `type`, in order.
  std::vector<std::uint32_t> LookedUp(std::uint32_t type) const {
    std::vector<std::uint32_t> ids;
    for (const auto& [t, id] : lookups) {
      if (t == type) ids.push_back(id);
    }
    return ids;
  }

  // Returned by every Reopen call, so a test can make reopening fail.
  ResStatus reopenStatus = kStatusOk;
  int reopens = 0;
  int releases = 0;
  // Each pair is a type four-character code and the id looked up in it.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lookups;

 private:
  FakeEntry* At(int t, int e) {
    if (t < 0 || static_cast<std::size_t>(t) >= order_.size()) return nullptr;
    auto& list = types_[order_[static_cast<std::size_t>(t)]];
    if (e < 0 || static_cast<std::size_t>(e) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(e)];
  }
  void Log(const char* what) {
    if (log_) log_->events.emplace_back(what);
  }

  std::map<std::uint32_t, std::vector<FakeEntry>> types_;
  std::vector<std::uint32_t> order_;
  // When null, Reopen and Release still count but log nothing.
  EventLog* log_;
};

// A graphic entry's size as the fixture stores it: width and height, u16 each.
inline Bytes PictureBytes(int width, int height) {
  // Width and height are cast to 16 bits, so values above 65535 wrap.
  Bytes b(4);
  StoreU16(b, 0, static_cast<std::uint16_t>(width));
  StoreU16(b, 2, static_cast<std::uint16_t>(height));
  return b;
}

// Reads the size a fixture stored; fails for the pictures it is told to.
class FakePictures : public PictureLoader {
 public:
  explicit FakePictures(FakeArchive& archive) : archive_(archive) {}
  // Every call is recorded in loaded, including ones that then fail. baseForced32 keeps the
  // force32 flag from the last Base load.
  bool LoadPicture(SkinPicture which, int t, int e, bool force32, PictureSize& size) override {
    loaded.push_back(which);
    if (which == SkinPicture::Base) baseForced32 = force32;
    // The forced failure is checked before any read, so a failing picture never touches the
    // archive.
    if (failing && *failing == which) return false;
    std::array<std::uint8_t, 4> head{};
    // An entry shorter than 4 bytes fails here, because the clamped read returns fewer bytes.
    if (archive_.ReadEntryContent(t, e, 0, head.data(), 4) != 4) return false;
    size = PictureSize{LoadU16(head, 0), LoadU16(head, 2)};
    return true;
  }
  // Only records the call; nothing is freed.
  void DropPicture(SkinPicture which) override { dropped.push_back(which); }

  std::optional<SkinPicture> failing;
  std::vector<SkinPicture> loaded;
  std::vector<SkinPicture> dropped;
  bool baseForced32 = false;

 private:
  FakeArchive& archive_;
};

class RecordingMessages : public MessageSink {
 public:
  // Messages are kept in the order shown, with their kind.
  void ShowMessage(MessageKind kind, MessageId message) override { shown.emplace_back(kind, message); }
  std::vector<std::pair<MessageKind, MessageId>> shown;
};

class RecordingHooks : public SkinHooks {
 public:
  explicit RecordingHooks(EventLog* log) : log_(log) {}
  void ApplySkinLayout() override { log_->events.emplace_back("layout"); }
  void PlaySilentWave() override { log_->events.emplace_back("silent"); }
  void SkinSelected(int slot) override { log_->events.push_back("selected " + std::to_string(slot)); }

 private:
  EventLog* log_;
};

// A skin record with every field at its offset; valid as built.
class RecordBuilder {
 public:
  // Every byte starts at zero. The defaults are 24 slots, 32 glyphs and 12 digits, picture ids 11
  // to 14, and an overlay id of 0.
  RecordBuilder() : bytes_(kSkinRecordSize, 0) {
    Slots(24).Glyphs(32).Digits(12);
    Pictures(11, 12, 13, 14, 0);
  }
  RecordBuilder& Slots(int n) { return U8(skin_layout::kSlotCount, n); }
  RecordBuilder& Glyphs(int n) { return U8(skin_layout::kGlyphCount, n); }
  RecordBuilder& Digits(int n) { return U8(skin_layout::kDigitCount, n); }
  // Option i is the byte at kOptions plus i.
  RecordBuilder& Option(int i, int v) { return U8(skin_layout::kOptions + static_cast<std::size_t>(i), v); }
  RecordBuilder& PointShift(int v) { return U8(skin_layout::kPointShift, v); }
  RecordBuilder& ZeroKeys(int v) { return U8(skin_layout::kZeroKeyCount, v); }
  RecordBuilder& Base(int x, int y) { return S16(skin_layout::kBaseX, x).S16(skin_layout::kBaseY, y); }
  RecordBuilder& Display(int x, int y) { return S16(skin_layout::kDisplayX, x).S16(skin_layout::kDisplayY, y); }
  // Order is left, top, right, bottom, each stored as a 16-bit value.
  RecordBuilder& Area(int l, int t, int r, int b) {
    return S16(skin_layout::kAreaLeft, l).S16(skin_layout::kAreaTop, t).S16(skin_layout::kAreaRight, r).S16(skin_layout::kAreaBottom, b);
  }
  RecordBuilder& Pictures(std::uint32_t base, std::uint32_t sheet, std::uint32_t strip, std::uint32_t display,
                          std::uint32_t overlay) {
    const std::uint32_t ids[] = {base, sheet, strip, display, overlay};
    for (std::size_t i = 0; i < 5; ++i) StoreU32(bytes_, skin_layout::kPictureIds + 4 * i, ids[i]);
    return *this;
  }
  // Cell i takes 4 bytes: x at offset 0 and y at offset 2.
  RecordBuilder& Cell(int i, int x, int y) {
    return S16(skin_layout::kCells + 4 * static_cast<std::size_t>(i), x).S16(skin_layout::kCells + 4 * static_cast<std::size_t>(i) + 2, y);
  }
  RecordBuilder& U32(std::size_t at, std::uint32_t v) {
    StoreU32(bytes_, at, v);
    return *this;
  }
  RecordBuilder& Button(int code, int x, int y, int w, int h, std::vector<std::uint32_t> sounds = {}, std::uint8_t key1 = 0,
                        std::uint8_t key2 = 0) {
    // The code indexes the slot array directly, so code 3 starts at kSlots plus 3 times kSlotSize.
    const std::size_t at = skin_layout::kSlots + kSlotSize * static_cast<std::size_t>(code);
    // The first byte of the slot is set to 1, alongside the two key bytes.
    U8(at, 1).U8(at + skin_layout::kKey1, key1).U8(at + skin_layout::kKey2, key2);
    S16(at + skin_layout::kX, x).S16(at + skin_layout::kY, y).S16(at + skin_layout::kWidth, w).S16(at + skin_layout::kHeight, h);
    // Sound ids go in consecutive 4-byte fields starting at kSoundIds. Ids that are not given keep
    // their earlier value.
    for (std::size_t j = 0; j < sounds.size(); ++j) StoreU32(bytes_, at + skin_layout::kSoundIds + 4 * j, sounds[j]);
    return *this;
  }
  // Raw bytes of a slot, for slots the loader must ignore.
  RecordBuilder& SlotByte(int code, std::size_t offset, int v) {
    return U8(skin_layout::kSlots + kSlotSize * static_cast<std::size_t>(code) + offset, v);
  }
  // Truncates the record, or pads it with zeros, to build records of the wrong length.
  RecordBuilder& Size(std::size_t n) {
    bytes_.resize(n, 0);
    return *this;
  }
  Bytes Build() const { return bytes_; }

 private:
  RecordBuilder& U8(std::size_t at, int v) {
    StoreU8(bytes_, at, static_cast<std::uint8_t>(v));
    return *this;
  }
  RecordBuilder& S16(std::size_t at, int v) {
    StoreU16(bytes_, at, static_cast<std::uint16_t>(v));
    return *this;
  }
  Bytes bytes_;
};

// An initialization record of `skinCount` slots with ids 1, 2, ...
class InitBuilder {
 public:
  // A negative count sizes the record for no ids, yet the count field still holds the cast value,
  // such as 0xFFFFFFFF for -1.
  explicit InitBuilder(int skinCount = 3) : bytes_(kInitFixedSize + 4 * static_cast<std::size_t>(std::max(skinCount, 0)), 0) {
    StoreU32(bytes_, init_layout::kSkinCount, static_cast<std::uint32_t>(skinCount));
    // The default version is 1.0.0.0.
    Version(1, 0, 0, 0);
    for (int i = 0; i < skinCount; ++i) Id(i, static_cast<std::uint32_t>(i + 1));
  }
  InitBuilder& Version(int a, int b, int c, int d) {
    const int v[] = {a, b, c, d};
    for (std::size_t i = 0; i < 4; ++i) StoreU8(bytes_, init_layout::kVersion + i, static_cast<std::uint8_t>(v[i]));
    return *this;
  }
  InitBuilder& Id(int slot, std::uint32_t id) {
    StoreU32(bytes_, init_layout::kSkinIds + 4 * static_cast<std::size_t>(slot), id);
    return *this;
  }
  InitBuilder& Byte(std::size_t at, int v) {
    StoreU8(bytes_, at, static_cast<std::uint8_t>(v));
    return *this;
  }
  // Writes no terminator. The text ends only where a zero byte already follows it.
  InitBuilder& Text(std::size_t at, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) StoreU8(bytes_, at + i, static_cast<std::uint8_t>(s[i]));
    return *this;
  }
  // Like RecordBuilder::Size, this may cut off the ids or add zero bytes after them.
  InitBuilder& Size(std::size_t n) {
    bytes_.resize(n, 0);
    return *this;
  }
  Bytes Build() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A fresh folder for the running test, under the build folder.
inline std::filesystem::path TestFolder() {
  // The folder is named suite.test, with every '/' from parameterized test names turned into '-'.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  const std::filesystem::path dir = std::filesystem::path(VISTELLO_TEST_TMP) / name;
  // Anything left from an earlier run of the same test is deleted first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Keeps the bytes exactly as given, with no encoding conversion, and adds a single zero
// terminator.
inline Bytes NameChunk(const std::string& cp932) {
  Bytes b(cp932.begin(), cp932.end());
  b.push_back(0);
  return b;
}

}  // namespace vistello::skin::test
