// Opens an archive from arbitrary bytes and reads every entry and sub-chunk
// through every path: content reads, whole loads, cursors, entry streams, the
// decoder over an entry stream.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resutil/ResArchive.h"
#include "resutil/ResStreams.h"

using namespace vistello;

namespace {

// The process id keeps parallel fuzzing processes from sharing one scratch file.
const std::string& ScratchFile() {
  static const std::string path = "/tmp/fuzz_archive_" + std::to_string(getpid()) + ".brsc";
  return path;
}

// Types and entries are capped at 64 each, so a huge count in the directory cannot make one input
// run for long.
void Exercise(ResArchive& a) {
  std::vector<std::uint8_t> buffer(1 << 16);
  std::vector<std::uint32_t> tags;
  std::uint8_t sub[256];
  for (std::size_t t = 0; t < a.types.size() && t < 64; ++t) {
    const int ti = static_cast<int>(t);
    FindType(a, a.types[t].fourcc);
    for (std::uint32_t e = 0; e < a.types[t].entryCount && e < 64; ++e) {
      const int ei = static_cast<int>(e);
      const DirEntry* entry = GetEntry(a, ti, ei);
      // GetEntry must succeed for any index below the type's own entry count; the trap reports a
      // crash to the fuzzer.
      if (entry == nullptr) __builtin_trap();
      FindEntry(a, ti, entry->id);
      const std::int64_t size = EntryContentSize(a, ti, ei);
      // Reads at the start, the middle and exactly at the end of the content probe each boundary
      // of the range check.
      ReadEntryContent(a, ti, ei, 0, buffer.data(), static_cast<std::int64_t>(buffer.size()));
      ReadEntryContent(a, ti, ei, size / 2, buffer.data(), 100);
      ReadEntryContent(a, ti, ei, size, buffer.data(), 1);
      // Only entries whose stored size is at most 64 KiB are loaded whole, which keeps memory per
      // input bounded.
      if (entry->storedSize <= buffer.size()) LoadEntry(a, ti, ei);
      if (ListSubChunks(a, ti, ei, tags) == kStatusOk) {
        for (std::uint32_t tag : tags) ReadSubChunk(a, ti, ei, sub, tag);
      }
      ReadSubChunk(a, ti, ei, sub, FourCC("NAME"));

      EntryCursor cursor{*entry, 0};
      // The cursor starts at offset 3 when the content is longer than 3, and otherwise at 0.
      if (SeekCursor(a, cursor, size > 3 ? 3 : 0) >= 0) {
        TResReadStream stream(a, true, cursor);
        stream.Size();
        stream.Read(buffer.data(), 700);
        // These seeks use both the 64-bit and the 32-bit offset overloads, relative to the end and
        // to the current position.
        stream.Seek(std::int64_t{-5}, kFromEnd);
        stream.Seek(std::int32_t{1}, kFromCurrent);
        stream.Read(buffer.data(), 9);
        if (stream.Seek(std::int64_t{0}, kFromBeginning) == 0) {
          // Decoding asks for at most 1 MiB of stream but writes into only 4096 bytes, so the
          // output capacity is what stops it.
          std::uint32_t length = static_cast<std::uint32_t>(std::min<std::int64_t>(stream.Size(), 1 << 20));
          a.codec.Decode(4096, buffer.data(), length, stream);
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(ScratchFile().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  ResArchive a;
  if (OpenArchive(a, ScratchFile(), kArchiveOwnerTag, kArchiveMagic) == kStatusOk) Exercise(a);
  // The same bytes as the program's own file (the appended rules).
  if (OpenArchive(a, "", kArchiveOwnerTag, kArchiveMagic, ScratchFile()) == kStatusOk) Exercise(a);
  CloseArchive(a);
  return 0;
}
