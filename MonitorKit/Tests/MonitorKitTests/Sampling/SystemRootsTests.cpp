/*
 * Checks that default-constructed roots produce empty paths while the machine's roots lead to
 * /proc, and that text repair replaces broken UTF-8 and leaves valid text alone.
 */
#include <gtest/gtest.h>

#include <MonitorKit/Sampling/SystemRoots.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {
namespace {

TEST(SystemRootsTests, UnsetRootsReadNothingRatherThanTheMachine) {
  const SystemRoots unset;
  EXPECT_EQ(unset.procPath("stat"), "") << "not /stat";
  EXPECT_EQ(unset.sysPath("devices/system/cpu/online"), "");
  EXPECT_EQ(SystemRoots::machine().procPath("stat"), "/proc/stat");
}

TEST(KernelTextTests, RepairsInvalidUtf8ByMaximalSubparts) {
  EXPECT_EQ(KernelText::repairedUtf8("plain 中文"), "plain 中文");
  EXPECT_EQ(KernelText::repairedUtf8("a\xC3"), "a\xEF\xBF\xBD") << "truncated sequence";
  EXPECT_EQ(KernelText::repairedUtf8("\xE4\xB8x"), "\xEF\xBF\xBDx") << "one mark per subpart";
  // C0 can never begin a valid sequence and AF cannot stand alone, so there are two marks, not one
  // for the pair.
  EXPECT_EQ(KernelText::repairedUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "overlong";
  EXPECT_EQ(KernelText::repairedUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")
      << "surrogate";
  EXPECT_EQ(KernelText::repairedUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace corvane
