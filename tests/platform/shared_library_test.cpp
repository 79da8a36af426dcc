/*
 * Checks loading a shared library and binding several symbols at once, using the system math
 * library. Loading the same library twice returns the same handle, and BindSymbols either binds
 * every pointer or sets them all to null.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/SharedLibrary.h"

namespace vistello::platform {
namespace {

using Unary = double(double);
using Binary = double(double, double);

TEST(SharedLibrary, BindsEveryNameOrNone) {
  void* libm = LoadSharedLibrary("libm.so.6");
  ASSERT_NE(libm, nullptr);
  // A second load of the same library returns the same handle.
  EXPECT_EQ(LoadSharedLibrary("libm.so.6"), libm);

  Unary* cosine = nullptr;
  Binary* power = nullptr;
  ASSERT_TRUE(BindSymbols(libm, std::pair{&cosine, "cos"}, std::pair{&power, "pow"}));
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_DOUBLE_EQ(power(2.0, 10.0), 1024.0);

  // One name missing: nothing is half bound.
  Unary* missing = nullptr;
  EXPECT_FALSE(BindSymbols(libm, std::pair{&cosine, "cos"}, std::pair{&missing, "no_such_function_here"},
                           std::pair{&power, "pow"}));
  // A single failed lookup clears every pointer, including ones bound by the earlier call and ones
  // found in this call.
  EXPECT_EQ(cosine, nullptr);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(power, nullptr);
}

TEST(SharedLibrary, AMissingLibraryGivesNothing) {
  // A missing library, an empty name and a null pointer all give null.
  for (const char* name : {"libvistello-no-such-library.so.9", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(LoadSharedLibrary(name), nullptr) << (name ? name : "null");
  }
  // cosine starts non-null so the check below shows that a failed bind clears it.
  Unary* cosine = [](double) { return 2.0; };
  EXPECT_FALSE(BindSymbols(nullptr, std::pair{&cosine, "cos"}));
  EXPECT_EQ(cosine, nullptr);
  EXPECT_EQ(SharedLibrarySymbol(nullptr, "cos"), nullptr);
}

}  // namespace
}  // namespace vistello::platform
