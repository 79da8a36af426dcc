// Speed of LoadGraphic for a 640x480 picture into a 32-bit target: stored
// LZSS-compressed at 24 bits, and as a JPEG. Each load is measured whole
// (archive on tmpfs, with no, partial and full encryption) and in its parts on
// the same data: reading the entry's bytes (file and cipher), the LZSS codec
// alone, the 24-to-32-bit conversion alone, and libjpeg alone.
// bench/graphic/shares.py turns the JSON output into medians and shares.
// Times are CPU time, as the machines are shared.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/DirectBmp.h"
#include "resutil/LzssCodec.h"
#include "resutil/ResArchive.h"
#include "resutil/ResStreams.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"
#include "skin/Graphic.h"

namespace {

using namespace vistello;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  return x ^ (x >> 16);
}

// A skin-like face: a lit gradient with a fine grain, a display panel, and a
// grid of rounded, shaded buttons with anti-aliased edges and label strokes.
GraphicPicture SkinPicture() {
  GraphicPicture p = MakeGraphicPicture(kWidth, kHeight, 24);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      double b = 70 + 0.25 * y + 0.05 * x, g = 60 + 0.18 * y, r = 50 + 0.12 * x;
      const double grain = static_cast<double>(Hash(static_cast<std::uint32_t>(y * kWidth + x)) % 7) - 3;
      b += grain, g += grain, r += grain;
      if (x >= 40 && x < 600 && y >= 30 && y < 110) {  // display panel
        b = 40 + 0.3 * (y - 30), g = 70 + 0.2 * (y - 30), r = 50;
      }
      // Buttons: 6 columns x 4 rows of 80x60 rounded rectangles.
      const int col = (x - 40) / 95, row = (y - 140) / 82;
      if (x >= 40 && y >= 140 && col < 6 && row < 4) {
        const double cx = 40 + col * 95 + 40.0, cy = 140 + row * 82 + 30.0;
        const double dx = std::max(std::abs(x + 0.5 - cx) - 30, 0.0), dy = std::max(std::abs(y + 0.5 - cy) - 20, 0.0);
        const double coverage = std::clamp(10.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
        const double shade = 200 - 1.2 * (y - (cy - 30));
        const bool stroke = std::abs((x - static_cast<int>(cx)) - (y - static_cast<int>(cy)) / 2) < 2 &&
                            std::abs(y - cy) < 12;
        const double face = stroke ? 30 : shade;
        b = b + (face - b) * coverage, g = g + (face * 0.95 - g) * coverage, r = r + (face * 0.9 - r) * coverage;
      }
      std::uint8_t* px = p.rows.data() + static_cast<std::size_t>(y) * p.stride + 3 * x;
      px[0] = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
      px[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
      px[2] = static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
    }
  }
  return p;
}

struct Fixture {
  GraphicPicture picture = SkinPicture();
  Bytes lzss = BuildGraphicEntry(picture, GraphicStorage::Lzss);
  Bytes jpeg = BuildGraphicEntry(picture, GraphicStorage::Jpeg, 90);
  std::string dir;
  std::string paths[4];  // by encryption mode; mode 0 written without a key

  Fixture() {
    dir = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
          "/graphic_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    for (std::uint8_t mode : {0, 2, 3}) {
      ArchiveWriter writer({.keySeed = mode == 0 ? 0u : 20240601u});
      const int type = writer.AddType(FourCC("CCGf"));
      writer.AddEntry(type, {.id = 1, .mode = mode, .content = lzss});
      writer.AddEntry(type, {.id = 2, .mode = mode, .content = jpeg});
      paths[mode] = dir + "/mode" + std::to_string(mode) + ".brsc";
      if (!WriteArchiveFile(paths[mode], writer.Build())) std::abort();
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void OpenOrDie(ResArchive& a, int mode) {
  if (OpenArchive(a, TheFixture().paths[mode], kArchiveOwnerTag, kArchiveMagic) != kStatusOk) std::abort();
}

void BM_Load(benchmark::State& state) {
  const int entry = static_cast<int>(state.range(0));  // 0: LZSS, 1: JPEG
  ResArchive a;
  OpenOrDie(a, static_cast<int>(state.range(1)));
  DirectBmp target;
  for (auto _ : state) {
    if (!skin::LoadGraphic(a, {0, entry}, target, true, false)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(target.Row(0));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Load)->ArgNames({"jpeg", "mode"})->ArgsProduct({{0, 1}, {0, 2, 3}})->Unit(benchmark::kMillisecond);

// File reads and decryption of the whole entry, as LoadGraphic's reads see it.
void BM_ReadEntry(benchmark::State& state) {
  const int entry = static_cast<int>(state.range(0));
  ResArchive a;
  OpenOrDie(a, static_cast<int>(state.range(1)));
  Bytes buffer(static_cast<std::size_t>(EntryContentSize(a, 0, entry)));
  for (auto _ : state) {
    const auto n = static_cast<std::int64_t>(buffer.size());
    if (ReadEntryContent(a, 0, entry, 0, buffer.data(), n) != n) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_ReadEntry)->ArgNames({"jpeg", "mode"})->ArgsProduct({{0, 1}, {0, 2, 3}})->Unit(benchmark::kMillisecond);

// The codec alone: the same compressed rows from memory.
void BM_LzssDecode(benchmark::State& state) {
  const Bytes& e = TheFixture().lzss;
  const std::size_t start = 32 + 4;
  Bytes packed(e.begin() + start, e.end());
  Bytes out(static_cast<std::size_t>(TheFixture().picture.stride) * kHeight);
  LzssCodec codec;
  for (auto _ : state) {
    TFixMyMemoryStream stream(packed.data(), static_cast<std::int64_t>(packed.size()));
    std::uint32_t length = static_cast<std::uint32_t>(packed.size());
    if (!codec.Decode(static_cast<std::uint32_t>(out.size()), out.data(), length, stream)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ratio"] = static_cast<double>(out.size()) / static_cast<double>(packed.size());
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

// The conversion alone: 24-bit rows into a 32-bit bitmap.
void BM_Expand24To32(benchmark::State& state) {
  const GraphicPicture& p = TheFixture().picture;
  DirectBmp target;
  target.Allocate(kWidth, kHeight, DirectBmp::kFormat32);
  const std::uint8_t palette[1024] = {};
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      skin::ExpandRowTo32(24, p.rows.data() + static_cast<std::size_t>(y) * p.stride, target.Row(y), kWidth, palette);
    }
    benchmark::DoNotOptimize(target.Row(0));
  }
}
BENCHMARK(BM_Expand24To32)->Unit(benchmark::kMillisecond);

// libjpeg alone, from memory, into 32-bit rows (its colour conversion included).
void BM_JpegDecode(benchmark::State& state) {
  const Bytes& e = TheFixture().jpeg;
  DirectBmp target;
  target.Allocate(kWidth, kHeight, DirectBmp::kFormat32);
  for (auto _ : state) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, e.data() + 32, static_cast<unsigned long>(e.size() - 32));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = target.Row(static_cast<int>(info.output_scanline));
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(target.Row(0));
  }
  state.counters["bytes"] = static_cast<double>(e.size());
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
