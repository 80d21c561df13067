/*
 * Checks which line of cpuinfo supplies the processor's name, and that the name is absent without
 * such a file.
 */
#include <gtest/gtest.h>

#include <MonitorKit/Processor/ProcessorBrand.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

TEST(ProcessorBrandTests, TheModelNameElseTheHardwareLineOfCpuinfo) {
  testing::KernelTree tree;
  // The model name repeats for each processor but is returned once, without the tab and colon
  // before it.
  tree.writeProc("cpuinfo",
                 "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC 7B13\n\n"
                 "processor\t: 1\nmodel name\t: AMD EPYC 7B13\n");
  EXPECT_EQ(ProcessorBrand::read(tree.roots()), "AMD EPYC 7B13");

  // Without a model name, as on many ARM boards, the hardware line is used.
  tree.writeProc("cpuinfo", "processor\t: 0\nBogoMIPS\t: 108.00\nHardware\t: BCM2835\n");
  EXPECT_EQ(ProcessorBrand::read(tree.roots()), "BCM2835");
}

TEST(ProcessorBrandTests, NoCpuinfoIsNoBrand) {
  testing::KernelTree tree;
  EXPECT_EQ(ProcessorBrand::read(tree.roots()), std::nullopt);
  EXPECT_EQ(ProcessorBrand::read(SystemRoots()), std::nullopt) << "unset roots";
}

}  // namespace
}  // namespace corvane
