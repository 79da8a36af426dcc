// `brsc picture ARCHIVE ID OUT.png`, run as a skin author runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/graphic/GraphicFixture.h"

namespace vistello::testing {
namespace {

using Bgra = std::array<std::uint8_t, 4>;

// Runs the binary whose path the VISTELLO_BRSC macro names, through the shell with stderr
// discarded. Returns its exit code, or -1 when the process did not exit normally, for example when
// a signal killed it.
int RunBrsc(const std::string& args) {
  const std::string command = std::string("'") + VISTELLO_BRSC + "' " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Wraps a path in single quotes so that spaces in the temporary directory survive the shell.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A one-row 32-bit picture: pixel i's four bytes are copied in B, G, R, A order starting at byte
// 4*i.
GraphicPicture Row32(const std::vector<Bgra>& pixels) {
  GraphicPicture p = MakeGraphicPicture(static_cast<int>(pixels.size()), 1, 32);
  for (std::size_t i = 0; i < pixels.size(); ++i) std::copy(pixels[i].begin(), pixels[i].end(), p.rows.begin() + 4 * i);
  return p;
}

struct PictureCase {
  const char* name;
  std::uint32_t id;
  int width, height;
  std::vector<Bgra> expectedRow0;  // empty: only check alpha 255 everywhere
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class BrscPicture : public ::testing::TestWithParam<PictureCase> {
 protected:
  // Builds one archive with four CCGf entries, each with a different storage and encryption mode:
  // id 5 is 32-bit LZSS, id 6 is 8-bit indexed plain, id 7 is a 24-bit JPEG, and id 8 is a bare
  // header declaring storage kind 2 with no data.
  void SetUp() override {
    // Premultiplied colour where alpha is partial, as skins store it.
    const GraphicPicture premultiplied = Row32({{0, 0, 0, 0}, {64, 32, 0, 128}, {255, 255, 255, 255}, {10, 20, 30, 40}});
    GraphicPicture indexed = MakeGraphicPicture(2, 1, 8);
    // Byte 0 is the first pixel's index, so it shows palette entry 1 and the second pixel keeps
    // index 0.
    indexed.rows[0] = 1;
    indexed.palette = {0x112233, 0x445566};
    GraphicPicture photo = MakeGraphicPicture(16, 8, 24);
    for (std::size_t i = 0; i < photo.rows.size(); ++i) photo.rows[i] = static_cast<std::uint8_t>(i * 3);
    ArchiveWriter writer({.keySeed = 2024});
    const int type = writer.AddType(FourCC("CCGf"));
    writer.AddEntry(type, {.id = 5, .mode = 2, .content = BuildGraphicEntry(premultiplied, GraphicStorage::Lzss)});
    writer.AddEntry(type, {.id = 6, .mode = 3, .content = BuildGraphicEntry(indexed, GraphicStorage::Plain)});
    writer.AddEntry(type, {.id = 7, .mode = 1, .content = BuildGraphicEntry(photo, GraphicStorage::Jpeg)});
    const auto bad = MakeGraphicHeader(8, 0, 4, 4, 1, 2);
    writer.AddEntry(type, {.id = 8, .content = Bytes(bad.begin(), bad.end())});
    ASSERT_TRUE(WriteArchiveFile(archive_.Path(), writer.Build()));
  }

  ScratchFile archive_{".brsc"};
  ScratchFile png_{".png"};
};

TEST_P(BrscPicture, WritesStraightAlphaRgbaPng) {
  const PictureCase& c = GetParam();
  ASSERT_EQ(RunBrsc("picture " + Quote(archive_.Path()) + " " + std::to_string(c.id) + " " + Quote(png_.Path())), 0);
  // 8-bit RGBA: IHDR bit depth 8, colour type 6.
  std::ifstream in(png_.Path(), std::ios::binary);
  // The 8-byte PNG signature and IHDR's 4-byte length and 4-byte type come first, then 4 bytes of
  // width and 4 of height, so bytes 24 and 25 are the bit depth and the colour type.
  std::vector<char> head(26);
  ASSERT_TRUE(in.read(head.data(), 26));
  EXPECT_EQ(head[24], 8);
  EXPECT_EQ(head[25], 6);

  GraphicPicture got;
  std::string error;
  ASSERT_TRUE(ReadPngPicture(png_.Path(), got, error)) << error;
  ASSERT_EQ(got.width, c.width);
  ASSERT_EQ(got.height, c.height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint8_t* p = got.rows.data() + y * got.stride + 4 * x;
      const Bgra pixel{p[0], p[1], p[2], p[3]};
      // The lossy JPEG case gives no exact row, so only full opacity is required there.
      if (y == 0 && !c.expectedRow0.empty()) {
        EXPECT_EQ(pixel, c.expectedRow0[static_cast<std::size_t>(x)]) << x;
      } else {
        EXPECT_EQ(pixel[3], 255) << x << "," << y;
      }
    }
  }
}

// Premultiplied colour becomes straight colour by scaling with 255/alpha, rounded to nearest. For
// example, {64,32,0,128} becomes 64*255/128=127.5, so 128, and 32*255/128=63.75, so 64;
// {10,20,30,40} gives 63.75, 127.5 and 191.25, so 64, 128 and 191. Alpha 0 stays black. Indexed
// pixels take the palette's low byte as blue: entry 0x445566 gives {0x66,0x55,0x44}.
INSTANTIATE_TEST_SUITE_P(
    Pictures, BrscPicture,
    ::testing::Values(PictureCase{"Premultiplied", 5, 4, 1, {{0, 0, 0, 0}, {128, 64, 0, 128}, {255, 255, 255, 255}, {64, 128, 191, 40}}},
                      PictureCase{"Indexed", 6, 2, 1, {{0x66, 0x55, 0x44, 255}, {0x33, 0x22, 0x11, 255}}},
                      PictureCase{"Jpeg", 7, 16, 8, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries that cannot become a picture, missing ids and unreadable archives exit with 1 and leave
// no PNG behind; a missing output argument is a usage error with exit code 2.
TEST_F(BrscPicture, RefusesWhatIsNoPicture) {
  const std::string a = Quote(archive_.Path());
  const std::string out = Quote(png_.Path());
  EXPECT_EQ(RunBrsc("picture " + a + " 8 " + out), 1);   // storage kind 2
  EXPECT_EQ(RunBrsc("picture " + a + " 99 " + out), 1);  // no such entry
  EXPECT_EQ(RunBrsc("picture " + Quote(archive_.Path() + ".missing") + " 5 " + out), 1);
  EXPECT_FALSE(std::filesystem::exists(png_.Path()));
  EXPECT_EQ(RunBrsc("picture " + a + " 5"), 2);  // usage
}

}  // namespace
}  // namespace vistello::testing
