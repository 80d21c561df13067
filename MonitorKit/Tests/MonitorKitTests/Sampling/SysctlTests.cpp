/*
 * Checks the lookups that answer sysctl-style names from Linux's proc and sys files, along with
 * the CPU list parser and the UTF-8 repair used for kernel text. The fixture writes small files
 * into a temporary kernel tree and passes its roots to each lookup, so the answers depend on what
 * a test has written. Integer and text values have separate entry points, which answer 0 and
 * nullopt when they have no value. One test reads the real machine and can check only bounds.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Processor/CpuTopology.hpp>
#include <MonitorKit/Sampling/Sysctl.hpp>
#include <PlatformKit/KernelText.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

class SysctlTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;

  // Eight logical processors on four cores, threads numbered apart (cpu0 with cpu4).
  void describeSmtMachine() const {
    tree.writeSys("devices/system/cpu/online", "0-7\n");
    for (int id = 0; id < 8; ++id) {
      // Processors four apart share a core: cpu1 and cpu5 both list "1,5". That makes eight
      // logical processors but four physical ones.
      const int core = id % 4;
      tree.writeSys(
          "devices/system/cpu/cpu" + std::to_string(id) + "/topology/thread_siblings_list",
          std::to_string(core) + "," + std::to_string(core + 4) + "\n");
    }
  }
};

TEST_F(SysctlTests, CountsLogicalProcessorsAndCoresFromTheTopology) {
  describeSmtMachine();
  EXPECT_EQ(Sysctl::byName("hw.logicalcpu", tree.roots()), 8);
  EXPECT_EQ(Sysctl::byName("hw.ncpu", tree.roots()), 8);
  EXPECT_EQ(Sysctl::byName("hw.physicalcpu", tree.roots()), 4);
  EXPECT_EQ(Sysctl::byName("hw.perflevel0.logicalcpu", tree.roots()), 0) << "not hybrid";
  EXPECT_EQ(Sysctl::byName("hw.perflevel1.logicalcpu", tree.roots()), 0);

  const CpuTopology topology = CpuTopology::read(tree.roots());
  // Siblings end up next to each other, with cores ordered by their lowest processor, whatever
  // order the input had.
  EXPECT_EQ(topology.siblingOrder({7, 0, 1, 2, 3, 4, 5, 6}),
            (std::vector<int>{0, 4, 1, 5, 2, 6, 3, 7}));
}

TEST_F(SysctlTests, ProcessorsWithoutTopologyCountAsCoresOfTheirOwn) {
  tree.makeSysFolder("devices/system/cpu/cpu0");
  tree.makeSysFolder("devices/system/cpu/cpu1");
  tree.makeSysFolder("devices/system/cpu/cpu10");
  // Shares the "cpu" prefix but has no number after it, so it must not be counted. The folders
  // cpu0, cpu1 and cpu10 give 3.
  tree.makeSysFolder("devices/system/cpu/cpufreq");
  EXPECT_EQ(Sysctl::byName("hw.logicalcpu", tree.roots()), 3) << "the cpuN folders, no online list";
  EXPECT_EQ(Sysctl::byName("hw.physicalcpu", tree.roots()), 3);
}

// Level 0 is taken from cpu_core and level 1 from cpu_atom. Without these files the same eight
// processors report 0 for both levels.
TEST_F(SysctlTests, HybridProcessorsReportTheirPerformanceLevels) {
  describeSmtMachine();
  tree.writeSys("devices/cpu_core/cpus", "0-3\n");
  tree.writeSys("devices/cpu_atom/cpus", "4-7\n");
  EXPECT_EQ(Sysctl::byName("hw.perflevel0.logicalcpu", tree.roots()), 4);
  EXPECT_EQ(Sysctl::byName("hw.perflevel1.logicalcpu", tree.roots()), 4);
}

TEST_F(SysctlTests, ProcessorsOfDifferentCapacityFormTwoLevels) {
  tree.writeSys("devices/system/cpu/online", "0-5\n");
  // Level 0 is the group with the highest capacity, not the one listed first: two processors at
  // 1024, then four at 446.
  const std::vector<std::string> capacities = {"446", "446", "446", "446", "1024", "1024"};
  for (std::size_t id = 0; id < capacities.size(); ++id) {
    tree.writeSys("devices/system/cpu/cpu" + std::to_string(id) + "/cpu_capacity",
                  capacities[id] + "\n");
  }
  EXPECT_EQ(Sysctl::byName("hw.perflevel0.logicalcpu", tree.roots()), 2);
  EXPECT_EQ(Sysctl::byName("hw.perflevel1.logicalcpu", tree.roots()), 4);
}

TEST_F(SysctlTests, InstalledMemoryComesFromTheMemoryBlocksThenFromMemTotal) {
  tree.writeProc("meminfo", "MemTotal:        1000 kB\nMemFree:  10 kB\n");
  // MemTotal is in units of 1024 bytes, so 1000 kB gives 1,024,000.
  EXPECT_EQ(Sysctl::byName("hw.memsize", tree.roots()), 1'024'000) << "no blocks listed";

  // The block size is hexadecimal without a prefix: 8000000 is 134,217,728 bytes. Once blocks are
  // listed they win over MemTotal, which is still in the tree.
  tree.writeSys("devices/system/memory/block_size_bytes", "8000000\n");
  // The numbers have a gap, so the total must come from counting blocks, here four, and not from
  // the highest index.
  for (const char* block : {"memory0", "memory1", "memory32", "memory33"}) {
    tree.writeSys(std::string("devices/system/memory/") + block + "/online", "1\n");
  }
  // This entry sits beside the blocks without being one; counting it would give a fifth block.
  tree.writeSys("devices/system/memory/auto_online_blocks", "online\n");
  EXPECT_EQ(Sysctl::byName("hw.memsize", tree.roots()), 4 * 134'217'728);
}

TEST_F(SysctlTests, TextValuesComeFromCpuinfoAndTheMachineDescription) {
  tree.writeProc("cpuinfo",
                 "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC 7B13\n\n"
                 "processor\t: 1\nmodel name\t: AMD EPYC 7B13\n");
  // Device tree strings end in a NUL. Building a std::string keeps the NUL and the text after it
  // in the file, so the test shows that reading stops there.
  tree.writeSys("firmware/devicetree/base/model",
                std::string("Board \xff Rev 1.4") + '\0' + "trailing");
  EXPECT_EQ(Sysctl::string("machdep.cpu.brand_string", tree.roots()), "AMD EPYC 7B13");
  EXPECT_EQ(Sysctl::string("hw.model", tree.roots()), "Board \xEF\xBF\xBD Rev 1.4")
      << "up to the NUL, invalid bytes replaced";

  // The device tree model is still present, so this also shows that the product name takes
  // precedence.
  tree.writeSys("class/dmi/id/product_name", "ThinkPad X1 Carbon Gen 11\n");
  // With no "model name" line left, the brand string falls back to "Hardware".
  tree.writeProc("cpuinfo", "processor\t: 0\nBogoMIPS\t: 108.00\nHardware\t: BCM2835\n");
  EXPECT_EQ(Sysctl::string("hw.model", tree.roots()), "ThinkPad X1 Carbon Gen 11");
  EXPECT_EQ(Sysctl::string("machdep.cpu.brand_string", tree.roots()), "BCM2835");
}

TEST_F(SysctlTests, UnknownNamesAndMissingSourcesAnswerZeroOrNothing) {
  describeSmtMachine();
  // A file holding just a newline counts as empty, so the lookup yields nullopt rather than an
  // empty string.
  tree.writeSys("class/dmi/id/product_name", "\n");
  EXPECT_EQ(Sysctl::byName("kern.unknown", tree.roots()), 0);
  EXPECT_EQ(Sysctl::byName("hw.model", tree.roots()), 0) << "a text value";
  EXPECT_EQ(Sysctl::byName("hw.memsize", tree.roots()), 0);
  EXPECT_EQ(Sysctl::string("hw.ncpu", tree.roots()), std::nullopt) << "an integer value";
  EXPECT_EQ(Sysctl::string("kern.unknown", tree.roots()), std::nullopt);
  EXPECT_EQ(Sysctl::string("hw.model", tree.roots()), std::nullopt) << "empty product name";
  EXPECT_EQ(Sysctl::string("machdep.cpu.brand_string", tree.roots()), std::nullopt);
  EXPECT_EQ(Sysctl::byName("hw.logicalcpu", SystemRoots::under("/nonexistent")), 0);
}

TEST(SystemRootsTests, UnsetRootsReadNothingRatherThanTheMachine) {
  // Default-constructed roots give empty paths. Joining "stat" to an empty root would instead
  // point at a file on the real machine.
  const SystemRoots unset;
  EXPECT_EQ(unset.procPath("stat"), "") << "not /stat";
  EXPECT_EQ(unset.sysPath("devices/system/cpu/online"), "");
  EXPECT_EQ(Sysctl::byName("hw.logicalcpu", unset), 0);
  EXPECT_EQ(Sysctl::byName("hw.memsize", unset), 0);
  EXPECT_EQ(Sysctl::string("machdep.cpu.brand_string", unset), std::nullopt);
  EXPECT_EQ(SystemRoots::machine().procPath("stat"), "/proc/stat");
}

TEST_F(SysctlTests, TheMachineAnswersPlausibly) {
  const SystemRoots machine = SystemRoots::machine();
  EXPECT_GE(Sysctl::byName("hw.logicalcpu", machine), 1);
  // A core has at least one logical processor, so this holds on machines with and without SMT.
  EXPECT_GE(Sysctl::byName("hw.logicalcpu", machine), Sysctl::byName("hw.physicalcpu", machine));
  EXPECT_GT(Sysctl::byName("hw.memsize", machine), 0);
}

struct CpuListCase {
  std::string name;
  std::string text;
  // Two kinds of empty: nullopt means the text is malformed, while an empty vector is a valid list
  // with no processors.
  std::optional<std::vector<int>> ids;
};

class CpuListTests : public ::testing::TestWithParam<CpuListCase> {};

TEST_P(CpuListTests, ParsesTheKernelsListForm) {
  EXPECT_EQ(parseCpuList(GetParam().text), GetParam().ids) << GetParam().text;
}

// Valid lists come back sorted and without repeats. One bad item rejects the whole text, and
// "0-999999" is refused instead of being expanded into a million ids.
INSTANTIATE_TEST_SUITE_P(Forms, CpuListTests,
                         ::testing::Values(CpuListCase{"rangesAndSingles", "0-3,8,10-11\n",
                                                       std::vector<int>{0, 1, 2, 3, 8, 10, 11}},
                                           CpuListCase{"single", "5", std::vector<int>{5}},
                                           CpuListCase{"unsortedRepeats", "4,0,4",
                                                       std::vector<int>{0, 4}},
                                           CpuListCase{"empty", "\n", std::vector<int>{}},
                                           CpuListCase{"backwardRange", "3-1", std::nullopt},
                                           CpuListCase{"emptyItem", "0,,1", std::nullopt},
                                           CpuListCase{"openRange", "0-", std::nullopt},
                                           CpuListCase{"letters", "a-b", std::nullopt},
                                           CpuListCase{"absurdId", "0-999999", std::nullopt}),
                         [](const auto& info) { return info.param.name; });

TEST(KernelTextTests, RepairsInvalidUtf8ByMaximalSubparts) {
  EXPECT_EQ(KernelText::repairedUtf8("plain 中文"), "plain 中文");
  EXPECT_EQ(KernelText::repairedUtf8("a\xC3"), "a\xEF\xBF\xBD") << "truncated sequence";
  // E4 B8 is the start of a three-byte character, so the two bytes share one replacement mark (EF
  // BF BD) and the x after them survives.
  EXPECT_EQ(KernelText::repairedUtf8("\xE4\xB8x"), "\xEF\xBF\xBDx") << "one mark per subpart";
  EXPECT_EQ(KernelText::repairedUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "overlong";
  // After ED the second byte may not be above 9F, so A0 ends the sequence at once and the three
  // bytes get a mark each.
  EXPECT_EQ(KernelText::repairedUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")
      << "surrogate";
  EXPECT_EQ(KernelText::repairedUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace corvane
