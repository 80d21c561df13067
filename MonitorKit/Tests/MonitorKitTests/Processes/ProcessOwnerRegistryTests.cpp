/*
 * Fills the static table of ProcessOwnerRegistry with folders and files and checks which owner it
 * gives for a program's path. Keys are resolved through links when the table is replaced, and the
 * longest key that covers the path wins.
 */
#include <gtest/gtest.h>

#include <MonitorKit/Processes/ProcessOwnerRegistry.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

class ProcessOwnerRegistryTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory folder;
  // The table is shared by the whole test process, so it is emptied after each test.
  void TearDown() override { ProcessOwnerRegistry::replaceCLIInventory({}); }
};

TEST_F(ProcessOwnerRegistryTests, TheLongestCoveringKeyOwnsAProgram) {
  ProcessOwnerRegistry::replaceCLIInventory(
      {{"/opt/a", "a"}, {"/opt/a/b", "b"}, {"/opt/tool", "tool"}, {"/", "root"}, {"", "empty"}});
  EXPECT_EQ(ProcessOwnerRegistry::owner("/opt/a/b/c"), "b");
  // A key covers whole path components only: "/opt/a/b" does not cover "/opt/a/bc", so the shorter
  // "/opt/a" answers.
  EXPECT_EQ(ProcessOwnerRegistry::owner("/opt/a/bc"), "a");
  EXPECT_EQ(ProcessOwnerRegistry::owner("/opt/a"), "a");
  EXPECT_EQ(ProcessOwnerRegistry::owner("/opt/tool/bin/run"), "tool");
  EXPECT_EQ(ProcessOwnerRegistry::owner("/opt/toolbox"), std::nullopt);
  EXPECT_EQ(ProcessOwnerRegistry::owner("/usr/bin/ls"), std::nullopt) << "\"/\" is never stored";
}

TEST_F(ProcessOwnerRegistryTests, KeysAreResolvedAndTheTableIsReplacedWhole) {
  const std::string real = folder.writeFile("cellar/node/22/bin/node", "", 0755);
  folder.makeLink("bin/node", real);
  folder.makeLink("root-link", "/");
  ProcessOwnerRegistry::replaceCLIInventory(
      {{folder / "bin/node", "node"}, {folder / "root-link", "everything"}});
  EXPECT_EQ(ProcessOwnerRegistry::owner(real), "node") << "a link key matches its target";
  EXPECT_EQ(ProcessOwnerRegistry::owner("/usr/bin/ls"), std::nullopt)
      << "a key that resolves to \"/\" is skipped";

  // Both resolve to the same file: the later one in the map's order wins.
  ProcessOwnerRegistry::replaceCLIInventory({{folder / "bin/node", "first"}, {real, "second"}});
  // Under the same folder "bin/node" sorts before "cellar/node", so the real path is normally
  // stored last and "second" wins.
  EXPECT_EQ(ProcessOwnerRegistry::owner(real), real < folder / "bin/node" ? "first" : "second");

  ProcessOwnerRegistry::replaceCLIInventory({{"/opt/other", "other"}});
  EXPECT_EQ(ProcessOwnerRegistry::owner(real), std::nullopt) << "replaced, never merged";
}

}  // namespace
}  // namespace corvane
