/*
 * Checks the built-in silent wave and the program that generates it. The image is 44264 bytes of
 * 16-bit mono PCM at 44100 Hz with 44220 data bytes, which is 22110 samples, just over half a
 * second. The data runs to the end of the image, and the RIFF size field equals the image size
 * minus 8 (44256). Every sample lies in a narrow negative range but not all samples are equal. The
 * second test reruns the generator and compares its output byte for byte with the source the build
 * used.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "resutil/Bytes.h"
#include "sound/SilentWave.h"
#include "sound/WaveImage.h"

namespace vistello::sound {
namespace {

TEST(SilentWave, IsHalfASecondOfNearSilence) {
  const auto image = SilentWaveImage();
  ASSERT_EQ(image.size(), 44264u);
  const WaveScan scan = ScanWave(image.data(), image.size());
  ASSERT_EQ(scan.result, WaveParse::Ok);
  EXPECT_EQ(scan.format.formatTag, kFormatPcm);
  EXPECT_EQ(scan.format.channels, 1);
  EXPECT_EQ(scan.format.samplesPerSec, 44100u);
  EXPECT_EQ(scan.format.avgBytesPerSec, 88200u);
  EXPECT_EQ(scan.format.blockAlign, 2);
  EXPECT_EQ(scan.format.bitsPerSample, 16);
  ASSERT_TRUE(scan.hasData);
  EXPECT_EQ(scan.dataSize, 44220u);
  EXPECT_EQ(scan.dataPresent, 44220u);
  EXPECT_EQ(scan.dataOffset + scan.dataSize, image.size());
  EXPECT_EQ(LoadU32(image, 4), image.size() - 8);

  // Starting lowest at 0 and highest at the 16-bit minimum lets any sample move each bound.
  int lowest = 0;
  int highest = -32768;
  // 44220 data bytes at 2 bytes per sample give 22110 samples.
  for (std::size_t i = 0; i < 22110; ++i) {
    const int s = LoadS16(image, scan.dataOffset + 2 * i);
    lowest = std::min(lowest, s);
    highest = std::max(highest, s);
  }
  EXPECT_GE(lowest, -161);
  EXPECT_LE(highest, -77);
  // Not one constant value: the dither is there.
  EXPECT_LT(lowest, highest);
}

TEST(SilentWave, TheGeneratorMakesTheSameBytesEveryTime) {
  const std::string out = std::string(VISTELLO_TEST_TMP) + "/silent_again.cpp";
  std::filesystem::create_directories(VISTELLO_TEST_TMP);
  // Runs the generator, whose path the build passes in a macro, writing to the temporary
  // directory; a non-zero exit fails the test.
  ASSERT_EQ(std::system((std::string(VISTELLO_MAKE_SILENT_WAVE) + " " + out).c_str()), 0);
  std::ifstream again(out, std::ios::binary);
  std::ifstream built(VISTELLO_SILENT_WAVE_SOURCE, std::ios::binary);
  const std::string a((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  const std::string b((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(a.empty());
  // The regenerated source must match the one that was compiled byte for byte.
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace vistello::sound
