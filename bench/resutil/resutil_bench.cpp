// Speed of the archive's cipher and decoder, as ratios against references run
// in the same process: OpenSSL's EVP aes-256-ctr for CtrAt, and a byte-at-a-time
// LZSS decoder for Decode. bench/resutil/ratios.py turns the JSON output into
// medians and ratios. Times are CPU time, as the machines are shared.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "resutil/Aes.h"
#include "resutil/ArchiveKey.h"
#include "resutil/LzssCodec.h"
#include "resutil/ResArchive.h"
#include "resutil/ResStreams.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/LzssEncoder.h"

namespace {

using namespace vistello;
using Bytes = std::vector<std::uint8_t>;

// 16 << 20 bytes, 16 MiB; this still fits the uint32_t and int lengths the cipher calls take.
constexpr std::size_t kCipherBytes = 16 << 20;

Bytes& CipherBuffer() {
  // Built once and shared by all three cipher benchmarks. Each one enciphers it in place, so its
  // contents keep changing from one pass to the next and do not matter to the timing.
  static Bytes buffer = [] {
    Bytes b(kCipherBytes);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7);
    return b;
  }();
  return buffer;
}

struct Keys {
  AesKeyState key;
  AesCipherState cipher;
  // A fixed seed, so the key and the counter base are the same in every run.
  ArchiveKey raw = DeriveArchiveKey(123456789);
  Keys() {
    SetKey(&key, 1, 256, raw.key.data());
    SetMode(&cipher, 4, raw.counterBase.data());
  }
};

const Keys& TheKeys() {
  static const Keys keys;
  return keys;
}

void CtrAtBench(benchmark::State& state, AesPath path) {
  const Keys& k = TheKeys();
  Bytes& buf = CipherBuffer();
  for (auto _ : state) {
    // Offset 0 with source and destination the same buffer: every iteration enciphers the whole
    // buffer in place from the start of the key stream.
    CtrAtUsing(path, &k.cipher, &k.key, buf.data(), 0, static_cast<std::uint32_t>(buf.size()), buf.data());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(buf.size()));
}

void BM_CtrAt(benchmark::State& state) {
  // The label records which path kBest takes on this machine.
  state.SetLabel(HardwareAesAvailable() ? "hardware AES" : "tables");
  CtrAtBench(state, AesPath::kBest);
}
void BM_CtrAtTable(benchmark::State& state) { CtrAtBench(state, AesPath::kTable); }

void BM_OpenSslAes256Ctr(benchmark::State& state) {
  const Keys& k = TheKeys();
  Bytes& buf = CipherBuffer();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Same key, with the counter base as IV. The context keeps advancing its counter across
  // iterations, whereas the CtrAt benchmarks restart at offset 0.
  EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, k.raw.key.data(), k.raw.counterBase.data());
  int outLength = 0;
  for (auto _ : state) {
    EVP_EncryptUpdate(ctx, buf.data(), &outLength, buf.data(), static_cast<int>(buf.size()));
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(buf.size()));
}

BENCHMARK(BM_CtrAt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CtrAtTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslAes256Ctr)->Unit(benchmark::kMillisecond);

// ---- LZSS ----

// A 240 x 360 skin picture in 32-bit BGRA, premultiplied: a rounded body with a
// vertical gradient, a lit left edge and a faint brushed texture, an LCD panel,
// 5 x 6 bevelled buttons with a glyph each, transparent corners.
constexpr int kWidth = 240;
constexpr int kHeight = 360;

// Returns 0 outside the box and 1 along the straight edges. Only the corners fade, over about one
// pixel: for radius 22 in a 240x360 box, pixel (0,0) has d ≈ 30.4 and gets 0, while (0,180) has d
// = 21.5 and gets 1.
double RoundedCoverage(int x, int y, int left, int top, int right, int bottom, int radius) {
  const double px = x + 0.5, py = y + 0.5;
  if (px < left || px > right || py < top || py > bottom) return 0;
  const double cx = std::clamp(px, static_cast<double>(left + radius), static_cast<double>(right - radius));
  const double cy = std::clamp(py, static_cast<double>(top + radius), static_cast<double>(bottom - radius));
  const double d = std::hypot(px - cx, py - cy);
  return std::clamp(radius + 0.5 - d, 0.0, 1.0);
}

const Bytes& SkinPicture() {
  static const Bytes picture = [] {
    // Zero-filled, so pixels skipped at the body test stay fully transparent.
    Bytes p(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    auto put = [&p](int x, int y, double b, double g, double r, double a) {
      std::uint8_t* px = &p[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
      // Each channel is clamped and then premultiplied by coverage: b = 200 with a = 0.5 stores
      // 100, and the alpha byte is lround(127.5) = 128.
      px[0] = static_cast<std::uint8_t>(std::lround(std::clamp(b, 0.0, 255.0) * a));
      px[1] = static_cast<std::uint8_t>(std::lround(std::clamp(g, 0.0, 255.0) * a));
      px[2] = static_cast<std::uint8_t>(std::lround(std::clamp(r, 0.0, 255.0) * a));
      px[3] = static_cast<std::uint8_t>(std::lround(255 * a));
    };
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double body = RoundedCoverage(x, y, 0, 0, kWidth, kHeight, 22);
        if (body <= 0) continue;
        const double t = static_cast<double>(y) / kHeight;
        double b = 150 - 60 * t, g = 120 - 50 * t, r = 100 - 45 * t;
        if (x < 14) {  // lit edge
          const double lift = (14 - x) * 4.0;
          b += lift; g += lift; r += lift;
        }
        // Light from the upper left: a slow diagonal falloff across the body.
        const double shade = 18.0 * (x + y) / (kWidth + kHeight);
        b -= shade; g -= shade; r -= shade;
        // Brushed texture: every 11th row carries a faint streak.
        if (y % 11 == 0 && x > 20 && x < 220) { b += 3; g += 3; r += 3; }
        // LCD panel.
        const double lcd = RoundedCoverage(x, y, 16, 18, 224, 78, 6);
        if (lcd > 0) {
          const double shade = 1 - 0.25 * (y - 18) / 60.0;
          const double lb = 60 * shade, lg = 110 * shade, lr = 90 * shade;
          b = b * (1 - lcd) + lb * lcd; g = g * (1 - lcd) + lg * lcd; r = r * (1 - lcd) + lr * lcd;
          // Segment-like shadows of "88888888".
          const int cx = (x - 24) % 24, cy = y - 30;
          // The segments repeat every 24 pixels from x = 24, giving 8 cells up to x = 216. The
          // horizontal bars are rows 0-2, 16-18 and 33-35 for cx 3..16; the vertical bars are cx
          // 0-2 and 17-19.
          if (lcd >= 1 && x >= 24 && x < 216 && cy >= 0 && cy < 36 && ((cx >= 3 && cx < 17 && (cy < 3 || (cy >= 16 && cy < 19) || cy >= 33)) || ((cx < 3 || (cx >= 17 && cx < 20)) && cy >= 2 && cy < 34))) {
            b -= 12; g -= 12; r -= 12;
          }
        }
        // Buttons.
        for (int row = 0; row < 6; ++row) {
          for (int col = 0; col < 5; ++col) {
            // Columns sit 43 pixels apart from x = 14 and rows 42 apart from y = 96, each button
            // 38x36; the last one spans 186..224 by 306..342.
            const int left = 14 + col * 43, top = 96 + row * 42;
            const double cov = RoundedCoverage(x, y, left, top, left + 38, top + 36, 7);
            if (cov <= 0) continue;
            const double v = static_cast<double>(y - top) / 36;
            double bb = 225 - 70 * v, bg = 215 - 70 * v, br = 205 - 75 * v;
            if (col == 4) { bb = 90 - 30 * v; bg = 120 - 30 * v; br = 230 - 60 * v; }  // operator keys
            // The rect inset by one pixel leaves a thin ring with edge below 1, which is darkened
            // to between 0.6 and 1 of its colour as a bevel.
            const double edge = RoundedCoverage(x, y, left + 1, top + 1, left + 37, top + 35, 6);
            if (edge < 1) { bb *= 0.6 + 0.4 * edge; bg *= 0.6 + 0.4 * edge; br *= 0.6 + 0.4 * edge; }
            const int gx = x - left - 13, gy = y - top - 9;  // a 12 x 18 glyph
            const bool glyph = gx >= 0 && gx < 12 && gy >= 0 && gy < 18 &&
                               ((gx < 3 && (row + col) % 2 == 0) || gy < 3 || (gy >= 8 && gy < 11 && col != 2) ||
                                (gx >= 9 && (row + col) % 3 != 0) || (gy >= 15 && row % 2 == 1));
            if (glyph) { bb *= 0.3; bg *= 0.3; br *= 0.3; }
            b = b * (1 - cov) + bb * cov; g = g * (1 - cov) + bg * cov; r = r * (1 - cov) + br * cov;
          }
        }
        put(x, y, b, g, r, body);
      }
    }
    return p;
  }();
  return picture;
}

const Bytes& PackedPicture() {
  // Encoded once and shared by every decode benchmark, from 240 * 360 * 4 = 345600 picture bytes.
  static const Bytes packed = LzssEncode(SkinPicture().data(), SkinPicture().size());
  return packed;
}

// The reference: the format's ring decoder pulling its input one byte per stream read.
std::uint32_t ByteAtATimeDecode(std::uint32_t capacity, std::uint8_t* out, std::uint32_t length, TStream& in) {
  std::array<std::uint8_t, 4096> ring{};
  // The ring starts zero-filled with its write index at 4078, which is 4096 - 18, and flags start
  // empty.
  unsigned w = 4078, flags = 0;
  std::uint32_t consumed = 0, produced = 0;
  auto fetch = [&](std::uint8_t& c) {
    // consumed is counted against length, so reading stops at the entry's size even if the stream
    // holds more bytes.
    if (consumed >= length || in.Read(&c, 1) != 1) return false;
    ++consumed;
    return true;
  };
  for (;;) {
    std::uint8_t c, b0, b1;
    flags >>= 1;
    // After a shift, bit 8 set means flag bits remain. Otherwise a new flag byte is loaded with
    // 0xFF00 above it, which lasts exactly eight shifts.
    if (!(flags & 0x100)) {
      if (!fetch(c)) break;
      flags = c | 0xFF00u;
    }
    if (flags & 1) {
      // A literal that arrives when out is full ends decoding; this keeps produced within
      // capacity.
      if (!fetch(c) || produced == capacity) break;
      out[produced++] = ring[w] = c;
      w = (w + 1) & 0xFFF;
    } else {
      if (!fetch(b0) || !fetch(b1)) break;
      // A 12-bit ring position and a 4-bit length plus 3: b0 = 0x34 with b1 = 0x52 copies 5 bytes
      // starting at ring 0x534.
      const unsigned pos = b0 | ((b1 & 0xF0u) << 4), len = (b1 & 0x0Fu) + 3;
      for (unsigned k = 0; k < len && produced < capacity; ++k) {
        // Each byte is written back to the ring before the next is read, so a copy overlapping the
        // write index repeats bytes it just produced.
        out[produced++] = ring[w] = ring[(pos + k) & 0xFFF];
        w = (w + 1) & 0xFFF;
      }
    }
  }
  return produced;
}

void Counters(benchmark::State& state) {
  // Throughput counts decoded bytes, so the in-memory and stream decoders compare on the same
  // output size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(SkinPicture().size()));
  // The packed size as a share of the raw picture, reported next to each decode speed.
  state.counters["packed_percent"] = 100.0 * static_cast<double>(PackedPicture().size()) /
                                     static_cast<double>(SkinPicture().size());
}

void BM_DecodeByteAtATime(benchmark::State& state) {
  Bytes packed = PackedPicture();
  Bytes out(SkinPicture().size());
  for (auto _ : state) {
    TFixMyMemoryStream in(packed.data(), static_cast<std::int64_t>(packed.size()));
    const auto n = ByteAtATimeDecode(static_cast<std::uint32_t>(out.size()), out.data(),
                                     static_cast<std::uint32_t>(packed.size()), in);
    if (n != out.size()) state.SkipWithError("reference decoder came short");
    benchmark::DoNotOptimize(out.data());
  }
  Counters(state);
}

void BM_DecodeMemory(benchmark::State& state) {
  Bytes packed = PackedPicture();
  Bytes out(SkinPicture().size());
  LzssCodec codec;
  for (auto _ : state) {
    TFixMyMemoryStream in(packed.data(), static_cast<std::int64_t>(packed.size()));
    std::uint32_t length = static_cast<std::uint32_t>(packed.size());
    // length goes in as the packed size; after the call it must equal the picture size or the run
    // is flagged.
    if (!codec.Decode(static_cast<std::uint32_t>(out.size()), out.data(), length, in) || length != out.size()) {
      state.SkipWithError("decode failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Checked once, after timing, against the last iteration's output.
  if (out != SkinPicture()) state.SkipWithError("decode differs");
  Counters(state);
}

// Through TResReadStream over a fully enciphered (mode 3) entry of a real archive
// file, as the graphic loader reads pictures: with Decode, or with the reference
// pulling each byte through the entry stream.
void DecodeEntryStream(benchmark::State& state, bool reference) {
  // A real archive file is written each time the benchmark function runs, with a fixed key seed
  // and one mode-3 entry holding the packed picture.
  ArchiveWriter writer({.keySeed = 0x5EED});
  const int t = writer.AddType(FourCC("CCGf"));
  ArchiveEntry e{.id = 1, .mode = 3};
  e.content = PackedPicture();
  writer.AddEntry(t, e);
  const std::string path = (std::filesystem::temp_directory_path() / "resutil_bench.brsc").string();
  WriteArchiveFile(path, writer.Build());
  ResArchive archive;
  if (OpenArchive(archive, path, kArchiveOwnerTag, kArchiveMagic) != kStatusOk) {
    state.SkipWithError("archive did not open");
    return;
  }
  Bytes out(SkinPicture().size());
  EntryCursor cursor{*GetEntry(archive, 0, 0), 0};
  for (auto _ : state) {
    // Rewinds the cursor so each iteration decodes the entry from its first byte.
    SeekCursor(archive, cursor, 0);
    TResReadStream stream(archive, true, cursor);
    // The stream's size bounds both decoders, so neither reads past the entry.
    std::uint32_t length = static_cast<std::uint32_t>(stream.Size());
    if (reference) {
      length = ByteAtATimeDecode(static_cast<std::uint32_t>(out.size()), out.data(), length, stream);
    } else if (!archive.codec.Decode(static_cast<std::uint32_t>(out.size()), out.data(), length, stream)) {
      // A failed Decode sets length to 0, so the size check below reports it.
      length = 0;
    }
    if (length != out.size()) state.SkipWithError("decode came short");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != SkinPicture()) state.SkipWithError("decode differs");
  CloseArchive(archive);
  std::filesystem::remove(path);
  Counters(state);
}

void BM_DecodeResReadStreamMode3(benchmark::State& state) { DecodeEntryStream(state, false); }
void BM_DecodeByteAtATimeResReadStreamMode3(benchmark::State& state) { DecodeEntryStream(state, true); }

// A skin load's look-ups: for each of a skin's 64 sounds, the loader finds
// the sound type and the entry twice (size, then content). With N sound
// entries in the archive (ids in a scattered order), the time should not
// grow with N: the directory is indexed once per open. ratios.py divides
// each size by the 10-entry run.
void BM_SkinSoundLookups(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  ArchiveWriter writer({.keySeed = 0});
  writer.AddType(FourCC("Skin"));
  const int sounds = writer.AddType(FourCC("CCSw"));
  // 7919 shares no factor with 10, 10 000 or 1 000 000, so ids run through 1..n once each: for n =
  // 10 they come 1, 10, 9, ..., 2. The 64-bit product avoids overflow at i * 7919 near 7.9e9.
  for (std::uint32_t i = 0; i < n; ++i) writer.AddEntry(sounds, ArchiveEntry{.id = static_cast<std::uint32_t>(std::uint64_t{i} * 7919 % n) + 1});
  const std::string path = (std::filesystem::temp_directory_path() / "resutil_bench_lookups.brsc").string();
  WriteArchiveFile(path, writer.Build());
  ResArchive archive;
  if (OpenArchive(archive, path, kArchiveOwnerTag, kArchiveMagic) != kStatusOk) {
    state.SkipWithError("archive did not open");
    return;
  }
  for (auto _ : state) {
    int found = 0;
    for (std::uint32_t sound = 0; sound < 64; ++sound) {
      // Always within 1..n, so every look-up should hit: for n = 10, sound 1 asks for 131 % 10 + 1
      // = 2. 64 sounds times 2 passes give the 128 checked below.
      const std::uint32_t id = sound * 131 % n + 1;
      for (int pass = 0; pass < 2; ++pass) {
        // The type is looked up again on every pass, as the loader does, so that cost is measured
        // too.
        const int type = FindType(archive, FourCC("CCSw"));
        found += FindEntry(archive, type, id) >= 0;
      }
    }
    if (found != 128) state.SkipWithError("a sound was not found");
    benchmark::DoNotOptimize(found);
  }
  CloseArchive(archive);
  std::filesystem::remove(path);
}
// Sizes spread over five orders of magnitude; ratios.py divides each by the 10-entry run to show
// whether the time grows with n.
BENCHMARK(BM_SkinSoundLookups)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_DecodeByteAtATime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeMemory)->Unit(benchmark::kMicrosecond);
// Decode pulling the mode-3 entry through TResReadStream.
BENCHMARK(BM_DecodeResReadStreamMode3)->Unit(benchmark::kMicrosecond);
// The byte-at-a-time reference over the same stream.
BENCHMARK(BM_DecodeByteAtATimeResReadStreamMode3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
