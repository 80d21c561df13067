/*
 * Checks how the installed memory size is worked out from a made-up kernel tree, which source wins
 * when both are there, and that no source gives no value instead of zero.
 */
#include <string>

#include <gtest/gtest.h>

#include <MonitorKit/Memory/InstalledMemory.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

TEST(InstalledMemoryTests, ComesFromTheMemoryBlocksThenFromMemTotal) {
  testing::KernelTree tree;
  tree.writeProc("meminfo", "MemTotal:        1000 kB\nMemFree:  10 kB\n");
  EXPECT_EQ(InstalledMemory::bytes(tree.roots()), 1'024'000U) << "no blocks listed";

  // The block size is hexadecimal: 0x8000000 is 134,217,728 bytes, so four blocks give 512 MiB.
  // Blocks are counted, so the gap between memory1 and memory32 adds nothing.
  tree.writeSys("devices/system/memory/block_size_bytes", "8000000\n");
  for (const char* block : {"memory0", "memory1", "memory32", "memory33"}) {
    tree.writeSys(std::string("devices/system/memory/") + block + "/online", "1\n");
  }
  // This name also ends in blocks but is no memory block, so the count must stay at four.
  tree.writeSys("devices/system/memory/auto_online_blocks", "online\n");
  EXPECT_EQ(InstalledMemory::bytes(tree.roots()), 4U * 134'217'728U);
}

TEST(InstalledMemoryTests, NoSourceIsNoAnswer) {
  testing::KernelTree tree;
  tree.writeSys("devices/system/cpu/online", "0-7\n");
  EXPECT_EQ(InstalledMemory::bytes(tree.roots()), std::nullopt);
  EXPECT_EQ(InstalledMemory::bytes(SystemRoots()), std::nullopt) << "unset roots";
}

TEST(InstalledMemoryTests, TheMachineHasSome) {
  EXPECT_GT(InstalledMemory::bytes(SystemRoots::machine()).value_or(0), 0U);
}

}  // namespace
}  // namespace corvane
