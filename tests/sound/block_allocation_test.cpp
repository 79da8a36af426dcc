// Refills allocate nothing: the two blocks are allocated when the device
// opens. Counts every operator new of the process while blocks go round.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "WaveFixture.h"
#include "sound/LoopHandoff.h"
#include "sound/NoDevice.h"
#include "sound/WavePlayer.h"
#include "sound/testing/TestWaveOut.h"

namespace {
// Only calls to operator new made while this flag is true add to g_allocations.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Replaces the global operator new for the whole test binary, so allocations from any code count.
// A size of 0 is passed to malloc as 1 so that a non-null pointer comes back, and a failed malloc
// throws bad_alloc.
void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The array and nothrow forms forward to the counting form, so each allocation is counted once
// whichever form is used.
void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow form turns the counting form's bad_alloc into a null return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
// Every form above gets its memory from malloc, so each delete, sized or not, hands the pointer to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace vistello::sound::testing {
namespace {

// Sets up a player on a fake device that records no calls, parses a 4500-sample 8-bit mono wave
// and starts it looping, so completions keep arriving for as long as the test drives them.
TEST(BlockAllocation, RefillsAllocateNothing) {
  TestWaveOut device(TestWaveOut::Config{.record = false});
  NoSimpleSound simple;
  LoopHandoff gui;
  WavePlayer player(device, simple, gui);
  const Bytes image = SimpleWave(Pcm(1000, 1, 8), 4500);
  ASSERT_EQ(player.ParseWave(image.data(), image.size()), WaveParse::Ok);
  player.StartPlayback(0);  // round and round

  // Completes one block on the fake device, then pumps the loop handoff until at least one task
  // has run, so the refill caused by that completion has finished before the next completion is
  // issued.
  auto complete = [&] {
    const long before = gui.TasksRun();
    ASSERT_TRUE(device.CompleteNext());
    while (gui.TasksRun() == before) {
      gui.RunPending();
      std::this_thread::yield();
    }
  };
  // Four warm-up rounds run uncounted, so work done only on the first passes through the blocks is
  // kept out of the measurement.
  for (int i = 0; i < 4; ++i) complete();
  // The count is reset before the flag is raised, so only the 60 counted rounds add to it.
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 60; ++i) complete();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  // After 60 rounds there is still exactly one feeder: refills reuse it instead of starting new
  // ones.
  EXPECT_EQ(player.LiveFeeders(), 1);

  // An opening does allocate (its queue and feeder; blocks unless kept).
  g_allocations = 0;
  g_counting = true;
  // Counting a fresh PlayWave shows that the counter does see this player's allocations, so the
  // zero above is not an empty measurement.
  ASSERT_TRUE(player.PlayWave(image.data(), image.size()));
  g_counting = false;
  EXPECT_GT(g_allocations.load(), 0);
}

}  // namespace
}  // namespace vistello::sound::testing
