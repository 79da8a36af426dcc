// Press to first sample frames handed to the device, through the wave
// player and the ALSA device, against opening the same PCM and writing one
// period with plain ALSA calls. Both on ALSA's null PCM (the tests'
// configuration file), so no sound card is needed and none is heard.
//
//   sound_bench --benchmark_repetitions=10 --benchmark_format=json > s.json
//   bench/sound/ratios.py s.json
#include <alsa/asoundlib.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "WaveFixture.h"
#include "sound/alsa/AlsaWaveOut.h"
#include "sound/LoopHandoff.h"
#include "sound/WavePlayer.h"

namespace {

using namespace vistello;

constexpr unsigned kRate = 44100;
constexpr unsigned kChannels = 2;
constexpr unsigned kFrames = kRate * 3 / 10;  // 0.3 s

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Rig {
  sound::AlsaWaveOut device;
  sound::AlsaSimpleSound simple;
  sound::LoopHandoff gui;
  sound::WavePlayer player{device, simple, gui};
  // A 0.3 s stereo button sound.
  std::vector<std::uint8_t> image =
      sound::testing::SimpleWave(sound::testing::Pcm(kRate, kChannels, 16), kFrames * kChannels * 2);

  // Press to the moment the device handed the first frames to ALSA.
  void PressAndWait(benchmark::State& state) {
    const std::int64_t pressed = Now();
    if (!player.PlayWave(image.data(), image.size())) state.SkipWithError("refused");
    while (device.FirstFramesAt() == 0) std::this_thread::yield();
    state.SetIterationTime(static_cast<double>(device.FirstFramesAt() - pressed) * 1e-9);
  }
};

// A press while the previous sound's device is still open: the player cuts
// it off first, as on every quick succession of presses.
void BM_PressToFirstFrames(benchmark::State& state) {
  Rig rig;
  if (rig.player.DeviceCount() == 0) return state.SkipWithError("no null PCM");
  for (auto _ : state) {
    rig.PressAndWait(state);
    rig.gui.RunPending();
  }
}
BENCHMARK(BM_PressToFirstFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A press with the device closed beforehand (the first press, or one after
// the player was idle).
void BM_PressToFirstFramesFromClosed(benchmark::State& state) {
  Rig rig;
  if (rig.player.DeviceCount() == 0) return state.SkipWithError("no null PCM");
  for (auto _ : state) {
    rig.player.CloseDevice();
    rig.gui.RunPending();
    rig.PressAndWait(state);
  }
}
BENCHMARK(BM_PressToFirstFramesFromClosed)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The reference: open the PCM, set it up and write one period, plain ALSA.
void BM_PlainAlsaOpenAndWritePeriod(benchmark::State& state) {
  std::vector<std::int16_t> period;
  for (auto _ : state) {
    const std::int64_t start = Now();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return state.SkipWithError("open");
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kChannels, kRate, 1, 100000) <
        0)
      return state.SkipWithError("params");
    snd_pcm_uframes_t buffer = 0, frames = 0;
    snd_pcm_get_params(pcm, &buffer, &frames);
    period.assign(frames * kChannels, 1000);
    if (snd_pcm_writei(pcm, period.data(), frames) < 0) state.SkipWithError("write");
    state.SetIterationTime(static_cast<double>(Now() - start) * 1e-9);
    snd_pcm_close(pcm);
  }
}
BENCHMARK(BM_PlainAlsaOpenAndWritePeriod)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("ALSA_CONFIG_PATH", VISTELLO_ALSA_NULL_CONF, 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
