/*
 * Checks OsVersionCode, which maps a platform id and a major and minor version to an integer code,
 * and reports through an out-parameter whether the platform is in the NT family.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/win32/OsVersion.h"

namespace vistello::platform {
namespace {

struct VersionCase {
  std::uint32_t platform, major, minor;
  int code;
  bool nt;
};

class OsVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OsVersionTest, Classifies) {
  const VersionCase& c = GetParam();
  // nt starts as the opposite of the expected flag, so the test fails unless OsVersionCode writes
  // it.
  bool nt = !c.nt;
  EXPECT_EQ(OsVersionCode({c.platform, c.major, c.minor}, nt), c.code);
  EXPECT_EQ(nt, c.nt);
}

constexpr std::uint32_t kS = OsVersionRecord::Win32s;
constexpr std::uint32_t k9x = OsVersionRecord::Windows9x;
constexpr std::uint32_t kNt = OsVersionRecord::WindowsNt;

// On the 9x platform only the minor number picks the code, and an unlisted minor gives 0. NT
// versions outside the small fixed table give major times 10000 plus minor, so 5.2 gives 50002,
// clamped to INT_MAX when that would overflow. Win32s and an unknown platform id give 0 and are
// not NT.
INSTANTIATE_TEST_SUITE_P(
    Table, OsVersionTest,
    ::testing::Values(VersionCase{kS, 3, 11, 0, false}, VersionCase{kS, 0, 0, 0, false},
                      VersionCase{k9x, 4, 0, 1, false}, VersionCase{k9x, 4, 10, 2, false},
                      VersionCase{k9x, 4, 90, 3, false}, VersionCase{k9x, 4, 3, 0, false},
                      VersionCase{k9x, 7, 10, 2, false},  // the minor alone decides
                      VersionCase{kNt, 3, 51, 4, true}, VersionCase{kNt, 4, 0, 5, true},
                      VersionCase{kNt, 5, 0, 6, true}, VersionCase{kNt, 5, 1, 7, true},
                      VersionCase{kNt, 5, 2, 50002, true}, VersionCase{kNt, 6, 1, 60001, true},
                      VersionCase{kNt, 10, 0, 100000, true}, VersionCase{kNt, 2, 7, 20007, true},
                      VersionCase{kNt, 4000000000u, 5, INT_MAX, true},  // no overflow
                      VersionCase{3, 10, 0, 0, false}));                // an unknown platform

}  // namespace
}  // namespace vistello::platform
