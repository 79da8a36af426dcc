// brsc: lists, extracts and packs the calculator's resource archives.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resutil/ResArchive.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"
#include "skin/Graphic.h"
#include "tools/brsc/Manifest.h"
#include "tools/brsc/SkinCommands.h"

namespace {

using namespace vistello;
using vistello::brsc::FourCCText;
using vistello::brsc::ParseFourCC;
using vistello::brsc::ParseU32;

// Printed to stderr after a usage error and to stdout for --help.
constexpr const char* kUsage =
    "usage: brsc list ARCHIVE\n"
    "       brsc cat ARCHIVE TYPE ID\n"
    "       brsc subchunk ARCHIVE TYPE ID TAG\n"
    "       brsc picture ARCHIVE ID OUT.png\n"
    "       brsc pack MANIFEST OUT [--key-seed N] [--layout N] [--append-to FILE] [--no-check-word]\n"
    "       brsc pack-skins SKINS_DIR OUT [--append-to FILE]\n"
    "       brsc check ARCHIVE\n"
    "       brsc --help\n";

// Exit status 2 marks a command-line error throughout brsc.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// "MEANING (status N)": what went wrong first, the reader's number after it.
std::string StatusMessage(ResStatus status) {
  return std::string(StatusText(status)) + " (status " + std::to_string(status) + ")";
}

// Given no program file, the reader takes bare names from the working folder.
bool Open(ResArchive& archive, const std::string& path) {
  // The archive must carry kArchiveOwnerTag and kArchiveMagic; any other status is printed with
  // its meaning and number.
  const ResStatus status = OpenArchive(archive, path, kArchiveOwnerTag, kArchiveMagic);
  if (status != kStatusOk) {
    std::fprintf(stderr, "brsc: %s: %s\n", path.c_str(), StatusMessage(status).c_str());
    return false;
  }
  return true;
}

// Finds TYPE/ID; reports on stderr when absent.
bool Locate(ResArchive& archive, const std::string& typeText, const std::string& idText, int& t, int& e) {
  std::uint32_t fourcc = 0, id = 0;
  if (!ParseFourCC(typeText, fourcc)) {
    std::fprintf(stderr, "brsc: TYPE must be four letters: %s\n", typeText.c_str());
    return false;
  }
  if (!ParseU32(idText, id)) {
    std::fprintf(stderr, "brsc: bad ID: %s\n", idText.c_str());
    return false;
  }
  t = FindType(archive, fourcc);
  // The entry search runs only when the type exists; otherwise e stays -1.
  e = t >= 0 ? FindEntry(archive, t, id) : -1;
  if (t < 0 || e < 0) {
    // The ID is printed as parsed, so "0x10" reads back as 16.
    std::fprintf(stderr, "brsc: no entry %s %u\n", typeText.c_str(), id);
    return false;
  }
  return true;
}

// True only when all n bytes reached stdout.
bool WriteOut(const void* data, std::size_t n) { return std::fwrite(data, 1, n, stdout) == n; }

// Prints one tab-separated row per entry: type, id, content size, mode, and the comma-joined
// sub-chunk tags or - when there are none.
int List(const std::string& path) {
  ResArchive archive;
  if (!Open(archive, path)) return 1;
  std::vector<std::uint32_t> tags;
  for (std::size_t t = 0; t < archive.types.size(); ++t) {
    const int ti = static_cast<int>(t);
    for (std::uint32_t e = 0; e < archive.types[t].entryCount; ++e) {
      const int ei = static_cast<int>(e);
      const DirEntry* entry = GetEntry(archive, ti, ei);
      // If the tags cannot be listed, the row still prints, with - in place of tags.
      if (ListSubChunks(archive, ti, ei, tags) != kStatusOk) tags.clear();
      std::string tagText;
      for (std::uint32_t tag : tags) tagText += (tagText.empty() ? "" : ",") + FourCCText(tag);
      std::printf("%s\t%u\t%lld\t%d\t%s\n", FourCCText(archive.types[t].fourcc).c_str(), entry->id,
                  static_cast<long long>(entry->ContentSize()), entry->Mode(), tagText.empty() ? "-" : tagText.c_str());
    }
  }
  // A failed flush of stdout becomes exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Cat(const std::string& path, const std::string& type, const std::string& id) {
  ResArchive archive;
  int t = 0, e = 0;
  if (!Open(archive, path) || !Locate(archive, type, id, t, e)) return 1;
  const std::int64_t size = EntryContentSize(archive, t, e);
  if (size < 0) {
    const ResStatus status = StatusOf(size);
    std::fprintf(stderr, "brsc: %s %s: %s\n", type.c_str(), id.c_str(), StatusMessage(status).c_str());
    return 1;
  }
  // Content is copied to stdout in chunks of at most 1 MiB, e.g. a 2.5 MiB entry takes three
  // reads.
  std::vector<std::uint8_t> buffer(1 << 20);
  for (std::int64_t at = 0; at < size;) {
    const std::int64_t n = ReadEntryContent(archive, t, e, at, buffer.data(),
                                            std::min<std::int64_t>(size - at, static_cast<std::int64_t>(buffer.size())));
    if (n <= 0) {
      // A read that returns 0 before the end is reported as a short read, so the loop cannot spin
      // forever.
      const ResStatus status = StatusOf(n == 0 ? std::int64_t{kResultShortRead} : n);
      std::fprintf(stderr, "brsc: %s %s: %s\n", type.c_str(), id.c_str(), StatusMessage(status).c_str());
      return 1;
    }
    if (!WriteOut(buffer.data(), static_cast<std::size_t>(n))) return 1;
    at += n;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int SubChunk(const std::string& path, const std::string& type, const std::string& id, const std::string& tagText) {
  ResArchive archive;
  int t = 0, e = 0;
  std::uint32_t tag = 0;
  // The tag is checked before the archive is opened, so a bad TAG fails without touching the file.
  if (!ParseFourCC(tagText, tag)) {
    std::fprintf(stderr, "brsc: TAG must be four letters: %s\n", tagText.c_str());
    return 1;
  }
  if (!Open(archive, path) || !Locate(archive, type, id, t, e)) return 1;
  std::uint8_t data[256];
  std::uint32_t length = 0;
  // ReadSubChunk fills `data` and reports the byte count through `length`; only those bytes are
  // written.
  const ResStatus status = ReadSubChunk(archive, t, e, data, tag, &length);
  if (status != kStatusOk) {
    std::fprintf(stderr, "brsc: %s %s %s: %s\n", type.c_str(), id.c_str(), tagText.c_str(), StatusMessage(status).c_str());
    return 1;
  }
  return WriteOut(data, length) && std::fflush(stdout) == 0 ? 0 : 1;
}

// Pictures keep premultiplied colour where alpha is partial; a PNG holds straight colour.
void Unpremultiply(std::uint8_t* row, int width) {
  for (int x = 0; x < width; ++x) {
    std::uint8_t* p = row + 4 * x;
    const unsigned a = p[3];
    // Clear and opaque pixels need no change; skipping alpha 0 also avoids dividing by zero.
    if (a == 0 || a == 255) continue;
    // Divides by alpha with rounding and caps the result at 255, e.g. value 64 at alpha 128 gives
    // (16320 + 64) / 128 = 128.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
  }
}

int Picture(const std::string& path, const std::string& id, const std::string& out) {
  ResArchive archive;
  int t = 0, e = 0;
  // Pictures are always looked up under type CCGf.
  if (!Open(archive, path) || !Locate(archive, "CCGf", id, t, e)) return 1;
  DirectBmp picture;
  if (!skin::LoadGraphic(archive, {t, e}, picture, true, false)) {
    std::fprintf(stderr, "brsc: CCGf %s: not a readable picture\n", id.c_str());
    return 1;
  }
  // Done in place, row by row, before the rows are handed to the PNG writer.
  for (int y = 0; y < picture.Height(); ++y) Unpremultiply(picture.Row(y), picture.Width());
  std::string error;
  // An empty picture passes a null first row to the PNG writer.
  const std::uint8_t* first = picture.Height() > 0 ? picture.Row(0) : nullptr;
  if (!WritePngBgra(out, picture.Width(), picture.Height(), first, picture.Stride(), error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int Pack(const std::vector<std::string>& args) {
  ArchiveWriterOptions options;
  std::string appendTo;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    std::uint32_t v = 0;
    // An option whose value is missing or does not parse, e.g. --layout 300, matches no branch
    // here and falls to the bad-option case.
    if (a == "--key-seed" && hasValue && ParseU32(args[i + 1], v)) {
      options.keySeed = v;
      ++i;
    } else if (a == "--layout" && hasValue && ParseU32(args[i + 1], v) && v <= 255) {
      options.layout = static_cast<std::uint8_t>(v);
      ++i;
    } else if (a == "--append-to" && hasValue) {
      appendTo = args[++i];
    } else if (a == "--no-check-word") {
      // --no-check-word takes no value.
      options.checkWord = false;
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "brsc: bad option or value: %s\n", a.c_str());
      return Usage();
    } else {
      positional.push_back(a);
    }
  }
  // Exactly MANIFEST and OUT must remain once the options are removed.
  if (positional.size() != 2) return Usage();
  ArchiveWriter writer(options);
  std::string error;
  if (!brsc::LoadManifest(positional[0], writer, error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  try {
    // Build reports failure by throwing; the message is printed and the pack returns 1.
    bytes = writer.Build();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brsc: %s\n", e.what());
    return 1;
  }
  if (!WriteArchiveFile(positional[1], bytes, appendTo, &error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  // Help goes to stdout and succeeds, unlike usage errors.
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (command == "list" && args.size() == 2) return List(args[1]);
  if (command == "cat" && args.size() == 4) return Cat(args[1], args[2], args[3]);
  if (command == "subchunk" && args.size() == 5) return SubChunk(args[1], args[2], args[3], args[4]);
  if (command == "picture" && args.size() == 4) return Picture(args[1], args[2], args[3]);
  // pack needs at least MANIFEST and OUT at this point; Pack separates the options from the
  // positional arguments itself.
  if (command == "pack" && args.size() >= 3) return Pack({args.begin() + 1, args.end()});
  // pack-skins checks its own argument count.
  if (command == "pack-skins") return brsc::PackSkinsCommand({args.begin() + 1, args.end()});
  if (command == "check" && args.size() == 2) return brsc::CheckCommand(args[1]);
  static const char* const kCommands[] = {"list", "cat", "subchunk", "picture", "pack", "pack-skins", "check"};
  // A known command with the wrong argument count gets only the usage text; an unknown command is
  // named first.
  if (std::find(std::begin(kCommands), std::end(kCommands), command) == std::end(kCommands)) {
    std::fprintf(stderr, "brsc: unknown command: %s\n", command.c_str());
  }
  return Usage();
}
