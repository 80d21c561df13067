/*
 * Checks how the processor layout is read from a fake sysfs tree: which logical processors exist,
 * which of them share a core, and how many belong to the performance and efficiency levels. The
 * tests write only the files that matter to them, which shows what the reader falls back to when
 * others are absent. The kernel's list form, such as "0-3,8", is tested on its own at the end.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Processor/CpuTopology.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

class CpuTopologyTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;

  // Eight logical processors on four cores, threads numbered apart (cpu0 with cpu4).
  void describeSmtMachine() const {
    tree.writeSys("devices/system/cpu/online", "0-7\n");
    for (int id = 0; id < 8; ++id) {
      // Processors four apart share a core: cpu1 and cpu5 both name "1,5" as their siblings.
      const int core = id % 4;
      tree.writeSys(
          "devices/system/cpu/cpu" + std::to_string(id) + "/topology/thread_siblings_list",
          std::to_string(core) + "," + std::to_string(core + 4) + "\n");
    }
  }

  // The tree is read afresh on each call, so files written before the call are seen.
  [[nodiscard]] CpuTopology read() const { return CpuTopology::read(tree.roots()); }
};

TEST_F(CpuTopologyTests, CountsLogicalProcessorsAndCoresFromTheTopology) {
  describeSmtMachine();
  const CpuTopology topology = read();
  EXPECT_EQ(topology.logicalCount(), 8);
  EXPECT_EQ(topology.physicalCount(), 4);
  // Zero in both levels means that the processors are all of one kind, not that there are none.
  EXPECT_EQ(topology.performanceLogical, 0) << "not hybrid";
  EXPECT_EQ(topology.efficiencyLogical, 0);
  // Siblings stand together and cores follow by their lowest processor, whatever the order of the
  // input.
  EXPECT_EQ(topology.siblingOrder({7, 0, 1, 2, 3, 4, 5, 6}),
            (std::vector<int>{0, 4, 1, 5, 2, 6, 3, 7}));
}

TEST_F(CpuTopologyTests, ProcessorsWithoutTopologyCountAsCoresOfTheirOwn) {
  tree.makeSysFolder("devices/system/cpu/cpu0");
  tree.makeSysFolder("devices/system/cpu/cpu1");
  tree.makeSysFolder("devices/system/cpu/cpu10");
  // This folder also begins with "cpu" but has no number after it, so it must not be counted.
  tree.makeSysFolder("devices/system/cpu/cpufreq");
  EXPECT_EQ(read().logicalCount(), 3) << "the cpuN folders, no online list";
  EXPECT_EQ(read().physicalCount(), 3);
}

TEST_F(CpuTopologyTests, HybridProcessorsReportTheirPerformanceLevels) {
  describeSmtMachine();
  // On hybrid x86 machines the kernel lists the two kinds of core in these files, and the counts
  // come from them.
  tree.writeSys("devices/cpu_core/cpus", "0-3\n");
  tree.writeSys("devices/cpu_atom/cpus", "4-7\n");
  EXPECT_EQ(read().performanceLogical, 4);
  EXPECT_EQ(read().efficiencyLogical, 4);
}

TEST_F(CpuTopologyTests, ProcessorsOfDifferentCapacityFormTwoLevels) {
  tree.writeSys("devices/system/cpu/online", "0-5\n");
  // Where capacities differ, the higher one marks the performance level: two processors with 1024
  // against four with 446.
  const std::vector<std::string> capacities = {"446", "446", "446", "446", "1024", "1024"};
  for (std::size_t id = 0; id < capacities.size(); ++id) {
    tree.writeSys("devices/system/cpu/cpu" + std::to_string(id) + "/cpu_capacity",
                  capacities[id] + "\n");
  }
  EXPECT_EQ(read().performanceLogical, 2);
  EXPECT_EQ(read().efficiencyLogical, 4);
}

TEST_F(CpuTopologyTests, AMissingTreeHasNoProcessors) {
  // A missing tree and unset roots both give an empty topology instead of an error, so callers
  // have to expect a count of zero.
  EXPECT_EQ(CpuTopology::read(SystemRoots::under("/nonexistent")).logicalCount(), 0);
  EXPECT_EQ(CpuTopology::read(SystemRoots()).logicalCount(), 0) << "unset roots";
}

TEST_F(CpuTopologyTests, TheMachineAnswersPlausibly) {
  const CpuTopology machine = CpuTopology::read(SystemRoots::machine());
  EXPECT_GE(machine.logicalCount(), 1);
  EXPECT_GE(machine.logicalCount(), machine.physicalCount());
}

struct CpuListCase {
  // The name becomes part of the test name, where googletest accepts only letters, digits and
  // underscores.
  std::string name;
  std::string text;
  // Absent means that the text is refused, while an empty vector is a valid list without
  // processors.
  std::optional<std::vector<int>> ids;
};

class CpuListTests : public ::testing::TestWithParam<CpuListCase> {};

TEST_P(CpuListTests, ParsesTheKernelsListForm) {
  EXPECT_EQ(parseCpuList(GetParam().text), GetParam().ids) << GetParam().text;
}

// The result is sorted and free of repeats, so "4,0,4" gives 0 and 4. One bad item refuses the
// whole text rather than being skipped, and an id far out of range is refused too, so a short text
// cannot expand into a huge list.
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

}  // namespace
}  // namespace corvane
