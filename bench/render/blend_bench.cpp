// BlendRect against pixman's OVER composite of the same picture in the same run.
// Prints, after the usual table, the speed of each blend relative to pixman
// (median CPU times when run with --benchmark_repetitions; CPU time, since other work on a
// shared machine stretches wall time).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "render/BlendKernels.h"
#include "render/DirectBmp.h"

namespace {

using vistello::DirectBmp;
using vistello::Rect;

constexpr int kWidth = 240;
constexpr int kHeight = 360;

enum class Kind { kSkin, kRandom };

// A skin face: a rounded body with a soft 3-pixel edge and a faint shadow around it,
// opaque inside and fully transparent at the corners and margins.
uint8_t SkinAlpha(int x, int y) {
  // The clamp range is the body's inner rectangle, 40..200 by 40..320, where the corner circles
  // are centred.
  const double margin = 10, radius = 30;
  const double cx = std::clamp<double>(x + 0.5, margin + radius, kWidth - margin - radius);
  const double cy = std::clamp<double>(y + 0.5, margin + radius, kHeight - margin - radius);
  const double dist = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;  // < 0 inside
  // Worked along y = 180: x = 12 gives dist -2.5 and alpha 212 on the soft edge; x = 8 gives 1.5
  // and a shadow of 45; x = 0 gives 9.5 and alpha 0.
  if (dist <= -3) return 255;
  if (dist < 0) return static_cast<uint8_t>(255 * -dist / 3);
  if (dist < 6) return static_cast<uint8_t>(60 * (6 - dist) / 6);
  return 0;
}

struct Pictures {
  // Filled once per Kind by GetPictures and never changed afterwards, so every benchmark reads the
  // same pixels.
  DirectBmp src;                    // straight alpha, as BlendRect takes it
  std::vector<uint32_t> premul;     // the same picture premultiplied, as pixman takes it
  // Opaque random pixels that each benchmark copies into its own destination before timing.
  std::vector<uint32_t> background;
};

const Pictures& GetPictures(Kind kind) {
  static Pictures cache[2];
  // A slot counts as built once its src has a width, so each picture is generated once per
  // process; the fixed seeds 1 and 2 make it the same in every run.
  Pictures& p = cache[kind == Kind::kSkin ? 0 : 1];
  if (p.src.Width() != 0) return p;
  std::mt19937 rng(kind == Kind::kSkin ? 1 : 2);
  p.src.Allocate(kWidth, kHeight, DirectBmp::kFormat32);
  p.premul.resize(size_t(kWidth) * kHeight);
  p.background.resize(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* s = p.src.Row(y) + 4 * x;
      s[0] = static_cast<uint8_t>(x + y);
      s[1] = static_cast<uint8_t>(x * 3);
      s[2] = static_cast<uint8_t>(rng());
      s[3] = kind == Kind::kSkin ? SkinAlpha(x, y) : static_cast<uint8_t>(rng());
      uint32_t pm = uint32_t{s[3]} << 24;
      // Premultiplies with rounding: c = 200 with a = 128 gives (25600 + 127) / 255 = 100. Byte c
      // goes to bits 8c, so s[0] becomes pixman's blue and s[2] its red.
      for (int c = 0; c < 3; ++c) pm |= uint32_t((s[c] * s[3] + 127) / 255) << (8 * c);
      p.premul[size_t(y) * kWidth + x] = pm;
      p.background[size_t(y) * kWidth + x] = 0xFF000000u | (rng() & 0xFFFFFF);
    }
  }
  return p;
}

void SetPixels(benchmark::State& state) {
  // Items are pixels, so the table's rates read as pixels per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BlendRectBench(benchmark::State& state, Kind kind) {
  const Pictures& p = GetPictures(kind);
  DirectBmp dst;
  dst.Allocate(kWidth, kHeight, DirectBmp::kFormat32);
  // The destination starts as the same background pixman's does. Neither benchmark restores it
  // between iterations, so later iterations blend onto the previous result.
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(dst.Row(y), &p.background[size_t(y) * kWidth], 4 * kWidth);
  const Rect all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    vistello::BlendRect(dst, all, p.src, 255, false, all);
    benchmark::ClobberMemory();
  }
  SetPixels(state);
}

// One row kernel alone over the rows (the scalar one is the plain loop of the formula).
void KernelBench(benchmark::State& state, Kind kind, vistello::blend::Row32Fn row) {
  const Pictures& p = GetPictures(kind);
  std::vector<uint32_t> dst = p.background;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      // Rows of the uint32 copy are handed over as bytes, 4 per pixel, kWidth pixels per call.
      row(reinterpret_cast<uint8_t*>(&dst[size_t(y) * kWidth]), p.src.Row(y), kWidth, 256, false);
    }
    benchmark::ClobberMemory();
  }
  SetPixels(state);
}

void PixmanBench(benchmark::State& state, Kind kind) {
  const Pictures& p = GetPictures(kind);
  std::vector<uint32_t> src = p.premul;
  std::vector<uint32_t> dst = p.background;
  // pixman wraps the local src and dst vectors without taking them over, so both images are
  // unreffed before the vectors go out of scope.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.data(),
                                               kWidth * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.data(),
                                               kWidth * 4);
  for (auto _ : state) {
    // OVER with no mask, source and destination both at the origin, across the whole picture.
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  SetPixels(state);
}

// Console output as usual, plus the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keyed by function name, for example "PixmanOver/skin". With repetitions the median aggregates
  // go to median_. Plain runs go to single_, where a later run replaces an earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") median_[name] = r.GetAdjustedCPUTime();
      } else {
        single_[name] = r.GetAdjustedCPUTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Prefers the median, falls back to a single run, and returns 0 when the name is missing; a 0
    // on either side suppresses that output line.
    auto time = [this](const std::string& name) {
      if (auto it = median_.find(name); it != median_.end()) return it->second;
      if (auto it = single_.find(name); it != single_.end()) return it->second;
      return 0.0;
    };
    std::printf("\nspeed relative to pixman OVER (%s CPU times; >1 is faster):\n",
                median_.empty() ? "single" : "median");
    for (const char* picture : {"skin", "random"}) {
      const double ref = time(std::string("PixmanOver/") + picture);
      std::vector<std::string> names{"BlendRect"};
      for (const auto& k : vistello::blend::Row32Kernels()) {
        names.push_back(std::string("Kernel_") + k.name);
      }
      for (const std::string& what : names) {
        const double t = time(what + "/" + picture);
        if (ref > 0 && t > 0) {
          // ref / t above 1 means faster than pixman. Times are in the default nanoseconds, so
          // pixels per ns are Gpixel/s: 86400 pixels in 20000 ns gives 4.32.
          std::printf("  %-14s %-7s %6.2fx  (%.2f Gpixel/s, pixman %.2f Gpixel/s)\n", what.c_str(),
                      picture, ref / t, kWidth * kHeight / t, kWidth * kHeight / ref);
        }
      }
    }
  }

 private:
  std::map<std::string, double> median_, single_;
};

}  // namespace

int main(int argc, char** argv) {
  // These names must match the strings Finalize rebuilds: BlendRect, PixmanOver and Kernel_<name>,
  // each followed by /skin or /random.
  for (auto [kind, label] : {std::pair{Kind::kSkin, "skin"}, std::pair{Kind::kRandom, "random"}}) {
    const std::string l = label;
    benchmark::RegisterBenchmark(("BlendRect/" + l).c_str(), BlendRectBench, kind);
    benchmark::RegisterBenchmark(("PixmanOver/" + l).c_str(), PixmanBench, kind);
    for (const auto& k : vistello::blend::Row32Kernels()) {
      benchmark::RegisterBenchmark(("Kernel_" + std::string(k.name) + "/" + l).c_str(), KernelBench,
                                   kind, k.fn);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("blend kernel: %s\n", vistello::blend::Row32Kernels().back().name);
  RatioReporter reporter;
  // The custom reporter prints the ratio table after the usual output, once Finalize runs.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
