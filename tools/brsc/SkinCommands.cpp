#include "tools/brsc/SkinCommands.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string_view>

#include "platform/FileIo.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"
#include "skin/Bytes.h"
#include "skin/InitData.h"
#include "skin/Messages.h"
#include "skin/SkinSession.h"
#include "skin/SkinSource.h"

namespace vistello::brsc {
namespace {

GraphicStorage ToGraphic(skin::Storage storage) {
  switch (storage) {
    case skin::Storage::Plain: return GraphicStorage::Plain;
    case skin::Storage::Jpeg: return GraphicStorage::Jpeg;
    case skin::Storage::Lzss: break;
  }
  return GraphicStorage::Lzss;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  switch (platform::ReadWholeFile(path, kMaxToolInputSize, out)) {
    case platform::ReadStatus::Ok: return true;
    case platform::ReadStatus::Missing: error = path + ": cannot open"; return false;
    case platform::ReadStatus::TooLarge: error = path + ": too large"; return false;
    case platform::ReadStatus::Unreadable: break;
  }
  error = path + ": cannot read";
  return false;
}

bool BuildContent(const skin::PackEntry& e, std::vector<std::uint8_t>& content, std::string& error) {
  switch (e.kind) {
    case skin::PackEntry::Kind::Bytes:
      content = e.bytes;
      return true;
    case skin::PackEntry::Kind::Sound:
      return ReadWholeFile(e.path, content, error);
    case skin::PackEntry::Kind::Picture:
      // 32-bit rows as the PNG stores them (premultiplied where alpha is
      // partial); a JPEG keeps colour only and records depth 24.
      return BuildGraphicEntryFromPng(e.path, ToGraphic(e.storage), content, error);
  }
  error = "unknown entry kind";
  return false;
}

class CapturedMessages final : public skin::MessageSink {
 public:
  void ShowMessage(skin::MessageKind, std::string_view text) override { last.assign(text); }
  std::string last;
};

}  // namespace

int PackSkinsCommand(const std::vector<std::string>& args) {
  std::string appendTo;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--append-to" && i + 1 < args.size()) {
      appendTo = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      std::fprintf(stderr, "brsc: bad option or value: %s\n", args[i].c_str());
      return 2;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    std::fputs("usage: brsc pack-skins SKINS_DIR OUT [--append-to FILE]\n", stderr);
    return 2;
  }

  std::vector<skin::PackEntry> plan;
  std::string error;
  if (!skin::PlanSkinArchive(positional[0], plan, error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }

  ArchiveWriter writer({.keySeed = kSkinPackKeySeed});
  std::map<std::uint32_t, int> typeIndex;  // types in order of first use
  for (const skin::PackEntry& e : plan) {
    auto [it, added] = typeIndex.try_emplace(e.type, 0);
    if (added) it->second = writer.AddType(e.type);
    ArchiveEntry entry{.id = e.id, .mode = static_cast<std::uint8_t>(e.mode)};
    if (!BuildContent(e, entry.content, error)) {
      std::fprintf(stderr, "brsc: %s\n", error.c_str());
      return 1;
    }
    if (!e.name.empty()) entry.subChunks.push_back({skin::kTagName, e.name});
    writer.AddEntry(it->second, std::move(entry));
  }

  std::vector<std::uint8_t> bytes;
  try {
    bytes = writer.Build();
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "brsc: %s\n", ex.what());
    return 1;
  }
  if (!WriteArchiveFile(positional[1], bytes, appendTo, &error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int CheckCommand(const std::string& archivePath) {
  CapturedMessages messages;
  skin::SkinHooks hooks;
  skin::SkinSession skins(messages, hooks);
  const skin::StartUp start = skins.StartFromFile(archivePath);
  if (start.archive != kStatusOk) {
    std::fprintf(stderr, "brsc: %s: %d %s\n", archivePath.c_str(), start.archive, StatusText(start.archive));
  }
  if (!start.Ok()) {
    std::printf("init\t%s\n", std::string(skin::InitCheckMessage(start.check)).c_str());
    std::fflush(stdout);
    return 1;
  }

  bool allOk = true;
  for (int n = 0; n < skins.Init().skinCount; ++n) {
    messages.last.clear();
    const bool ok = skins.LoadSkin(n);
    // A load that fails without a message could not reopen the archive.
    const std::string result = ok ? "ok" : !messages.last.empty() ? messages.last : "the archive does not open again";
    std::printf("%d\t%s\t%s\n", n, skins.Catalogue()[static_cast<std::size_t>(n)].name.c_str(), result.c_str());
    allOk = allOk && ok;
  }
  return std::fflush(stdout) == 0 && allOk ? 0 : 1;
}

}  // namespace vistello::brsc
