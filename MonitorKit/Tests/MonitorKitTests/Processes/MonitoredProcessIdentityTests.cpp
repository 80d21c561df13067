/*
 * Builds process records in a fixture tree and checks which MonitoredProcessIdentity is read from
 * them, when that identity still counts as current, and how it survives JSON, equality and
 * hashing. The pid, start time and resolved executable pin one run of a program; the bundle,
 * desktop entry or tool table then adds the application fields. An inspector keeps the boot time
 * and the programs of listed runs between reads, so tests of that state hold on to one inspector
 * while the tree changes beneath it. The last test covers the parsers for the kernel's text
 * records.
 */
#include <fcntl.h>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Processes/ProcessOwnerRegistry.hpp>
#include <MonitorKit/Processes/ProcessStatistics.hpp>

#include "ProcessTree.hpp"

namespace corvane {
namespace {

using testing::FixtureProcess;

std::string bundleInfoPlist(const std::string& identifier) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>" +
         identifier + "</string></dict></plist>\n";
}

class MonitoredProcessIdentityTests : public ::testing::Test {
 protected:
  // Has to stay ahead of the folder reference, which is bound to a part of the tree during
  // construction.
  testing::ProcessTree tree;
  const testing::TemporaryDirectory& folder = tree.folder();

  // The tool table is static and outlives a test, so it is emptied here to keep one test's owners
  // out of the next.
  void TearDown() override { ProcessOwnerRegistry::replaceCLIInventory({}); }

  std::optional<MonitoredProcessIdentity> read(std::int32_t pid,
                                               std::vector<std::string> applications = {}) {
    // The inspector returned here is only needed until the end of this expression, so a test of
    // state kept between reads must hold its own.
    return MonitoredProcessIdentity::read(pid, *tree.inspector(std::move(applications)));
  }
};

TEST_F(MonitoredProcessIdentityTests, PinsTheRunByStartTimeAndResolvedExecutable) {
  const std::string program = folder.writeFile("opt/sleeper-1.2/bin/sleeper", "", 0755);
  folder.makeLink("opt/sleeper", folder / "opt/sleeper-1.2");
  // The command holds a space and parentheses to show that they do not upset the reading of the
  // record. The executable is given through the "opt/sleeper" link, while the identity must carry
  // the path under "sleeper-1.2".
  tree.add({.pid = 42,
            .command = "my (odd) tool",
            .startTicks = 12345,
            .executable = folder / "opt/sleeper/bin/sleeper"});
  const auto identity = read(42);
  ASSERT_TRUE(identity);
  // At 100 ticks per second, 12345 ticks are 123.45 seconds after boot: 123 whole seconds are
  // added to the boot time and 450000 microseconds remain. The owner name comes from the program's
  // file, not from the command.
  EXPECT_EQ(*identity, (MonitoredProcessIdentity{42, testing::ProcessTree::bootTime + 123, 450000,
                                                 program, std::nullopt, std::nullopt, "sleeper"}));
  EXPECT_EQ(identity->id(), "42:1700000123:450000:" + program);
}

// The program sits in Inner.app, which itself sits in Outer.app. Path, identifier and name must
// all come from the outer bundle, so a helper is shown under the application that contains it.
TEST_F(MonitoredProcessIdentityTests, TheOutermostBundleNamesTheProcess) {
  folder.writeFile("Applications/Outer.app/Contents/Info.plist",
                   bundleInfoPlist("com.example.Outer"));
  folder.writeFile("Applications/Outer.app/Contents/Library/Inner.app/Contents/Info.plist",
                   bundleInfoPlist("com.example.Inner"));
  const std::string program = folder.writeFile(
      "Applications/Outer.app/Contents/Library/Inner.app/Contents/MacOS/run", "", 0755);
  tree.add({.pid = 7, .executable = program});
  const auto identity = read(7);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->appPath, folder / "Applications/Outer.app");
  EXPECT_EQ(identity->bundleID, "com.example.Outer");
  EXPECT_EQ(identity->ownerName, "Outer");

  // No Info.plist is written here: the folder's name is enough for the application path, but the
  // identifier stays absent.
  const std::string bare = folder.writeFile("Bare.app/Contents/MacOS/Bare", "", 0755);
  tree.add({.pid = 8, .executable = bare});
  EXPECT_EQ(read(8)->appPath, folder / "Bare.app");
  EXPECT_EQ(read(8)->bundleID, std::nullopt) << "a bundle without an identifier";
}

TEST_F(MonitoredProcessIdentityTests, TheProgramOfADesktopEntryCarriesTheEntry) {
  const std::string program = folder.writeFile("opt/viewer/viewer", "", 0755);
  const std::string entry = folder.writeFile(
      "share/applications/org.example.Viewer.desktop",
      "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=" + program + " %F\n");
  // The table also covers the program's folder, so both sources could name the process and the
  // test shows which one wins.
  ProcessOwnerRegistry::replaceCLIInventory({{folder / "opt/viewer", "viewer-cli"}});
  tree.add({.pid = 9, .executable = program});
  const auto identity = read(9, {folder / "share/applications"});
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->appPath, entry);
  EXPECT_EQ(identity->bundleID, "org.example.Viewer");
  EXPECT_EQ(identity->ownerName, "Picture Viewer") << "the entry comes before the tool table";
  EXPECT_EQ(read(9)->ownerName, "viewer-cli") << "without the entry, the tool that owns it";
}

TEST_F(MonitoredProcessIdentityTests, AReplacedProgramIsStillNamedByItsPath) {
  // Linux adds " (deleted)" to the program link once the file is unlinked. The suffix is removed,
  // so the path stays usable although no such file exists.
  tree.add({.pid = 11, .executable = "/opt/old/tool (deleted)"});
  ASSERT_TRUE(read(11));
  EXPECT_EQ(read(11)->executable, "/opt/old/tool");
}

TEST_F(MonitoredProcessIdentityTests, AListedRunKeepsItsProgramUntilItExecsOrLeavesTheList) {
  const auto inspector = tree.inspector();
  // An empty text stands for a missing identity, which lets the checks below compare plain paths.
  const auto listed = [&] {
    const auto identity = inspector->listedRunIdentity(9);
    return identity ? identity->executable : "";
  };
  tree.add({.pid = 9, .command = "tool", .executable = "/usr/bin/tool"});
  // More than a check: this listing is what makes pid 9 a listed run whose program is kept.
  ASSERT_EQ(inspector->listAllPIDs(), std::vector<std::int32_t>{9});
  EXPECT_EQ(listed(), "/usr/bin/tool");

  // Only the program link changes; pid, command and start time stay the same, so the kept program
  // is still given.
  tree.add({.pid = 9, .command = "tool", .executable = "/opt/tool"});
  EXPECT_EQ(listed(), "/usr/bin/tool") << "the same run: its link is not read again";
  EXPECT_EQ(inspector->runIdentity(9)->executable, "/opt/tool") << "a check reads afresh";
  // The listed identity carries the kept "/usr/bin/tool", while isCurrent compares it with a fresh
  // read that finds "/opt/tool".
  EXPECT_FALSE(MonitoredProcessIdentity{*inspector->listedRunIdentity(9)}.isCurrent(*inspector));

  tree.add({.pid = 9, .command = "other", .executable = "/usr/bin/other"});
  EXPECT_EQ(listed(), "/usr/bin/other") << "an exec renames the command: a new run";

  // The listing without pid 9 is what drops its kept program. When the pid returns with the same
  // command, "other", only that forgetting can explain the new path.
  tree.remove(9);
  tree.add({.pid = 10});
  EXPECT_EQ(inspector->listAllPIDs(), std::vector<std::int32_t>{10});
  EXPECT_EQ(listed(), "");
  tree.add({.pid = 9, .command = "other", .executable = "/usr/bin/third"});
  EXPECT_EQ(listed(), "/usr/bin/third") << "unlisted runs are forgotten";
}

TEST_F(MonitoredProcessIdentityTests, ProcessesThatCannotBeReadHaveNoIdentity) {
  tree.add({.pid = 2, .command = "kthreadd", .executable = std::nullopt});
  EXPECT_FALSE(read(2)) << "a kernel thread has no program";
  tree.add({.pid = 5, .command = "kworker/0:1", .kernelThread = true});
  EXPECT_FALSE(read(5)) << "flagged as a kernel thread: its program link is not consulted";
  EXPECT_FALSE(read(3)) << "no such process";
  tree.add({.pid = 4});
  // Replaces the valid record just added, so the broken text is the only reason for the failure.
  folder.writeFile("proc/4/stat", "4 (broken");
  EXPECT_FALSE(read(4)) << "a malformed stat record";
  // Pid 5 is added again as an ordinary process, so the missing boot time is what makes the read
  // fail, not the kernel thread flag from before.
  tree.add({.pid = 5});
  folder.writeFile("proc/stat", "cpu 1 2 3 4\n");
  EXPECT_FALSE(read(5)) << "no boot time";
}

TEST_F(MonitoredProcessIdentityTests, AReusedPidIsAnotherRunAndTheBootTimeIsReadOnce) {
  tree.add({.pid = 30, .startTicks = 1000});
  // One inspector is used throughout, since a new one would read the changed boot time.
  const auto inspector = tree.inspector();
  const auto first = MonitoredProcessIdentity::read(30, *inspector);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isCurrent(*inspector));

  // If the boot time were read again, the start would move by 7 seconds and the same run would
  // look like another one.
  tree.writeBootTime(testing::ProcessTree::bootTime + 7);  // the wall clock was stepped
  EXPECT_TRUE(first->isCurrent(*inspector)) << "a clock step changes no identity";

  // The pid is the same but the start moves from 10 to 20 seconds after boot, which is what tells
  // the two runs apart.
  tree.add({.pid = 30, .startTicks = 2000});
  EXPECT_FALSE(first->isCurrent(*inspector));
  const auto second = MonitoredProcessIdentity::read(30, *inspector);
  ASSERT_TRUE(second);
  EXPECT_NE(second->id(), first->id());

  tree.remove(30);
  EXPECT_FALSE(second->isCurrent(*inspector));
}

TEST(MonitoredProcessIdentityRecordTests, JsonLeavesAbsentFieldsOutAndReadsBackEqual) {
  const MonitoredProcessIdentity bare{42,           1700,         5,      "/bin/sleep",
                                      std::nullopt, std::nullopt, "sleep"};
  EXPECT_EQ(bare.id(), "42:1700:5:/bin/sleep");
  // Both sides are parsed, so the order of the keys does not matter, while an absent field written
  // as null would fail the comparison.
  EXPECT_EQ(nlohmann::json::parse(bare.jsonText()),
            nlohmann::json::parse(R"({"pid":42,"startSeconds":1700,"startMicroseconds":5,
                                      "executable":"/bin/sleep","ownerName":"sleep"})"));
  EXPECT_EQ(MonitoredProcessIdentity::fromJSON(bare.jsonText()).value(), bare);

  // Values at the edges: a negative pid, the largest 64-bit unsigned second, which a signed
  // integer or a double could not hold exactly, and the last microsecond before a full second.
  const MonitoredProcessIdentity full{
      -3,       18446744073709551615ULL, 999999, "/A.app/Contents/MacOS/A",
      "/A.app", "com.example.A",         "A"};
  EXPECT_EQ(MonitoredProcessIdentity::fromJSON(full.jsonText()).value(), full);
  EXPECT_EQ(MonitoredProcessIdentity::fromJSON(
                R"({"pid":1,"startSeconds":2,"startMicroseconds":3,"executable":"/x",
                    "ownerName":"x","appPath":null})")
                ->appPath,
            std::nullopt);
}

TEST(MonitoredProcessIdentityRecordTests, JsonMissingOrMistypedFieldsAreErrors) {
  // In order: no pid, no owner name, a pid given as text, a pid of 2^32 that does not fit 32 bits,
  // a negative start time, an identifier given as a number, an array instead of an object, and
  // text that breaks off. An optional field may be absent, but a wrong type in it is still an
  // error.
  const std::vector<std::string> broken = {
      R"({"startSeconds":2,"startMicroseconds":3,"executable":"/x","ownerName":"x"})",
      R"({"pid":1,"startSeconds":2,"startMicroseconds":3,"executable":"/x"})",
      R"({"pid":"1","startSeconds":2,"startMicroseconds":3,"executable":"/x","ownerName":"x"})",
      R"({"pid":4294967296,"startSeconds":2,"startMicroseconds":3,"executable":"/x","ownerName":"x"})",
      R"({"pid":1,"startSeconds":-2,"startMicroseconds":3,"executable":"/x","ownerName":"x"})",
      R"({"pid":1,"startSeconds":2,"startMicroseconds":3,"executable":"/x","ownerName":"x","bundleID":7})",
      R"([1,2])",
      R"({"pid":)",
  };
  for (const std::string& text : broken) {
    const auto decoded = MonitoredProcessIdentity::fromJSON(text);
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error().domain, "json") << text;
  }
}

TEST(MonitoredProcessIdentityRecordTests, EqualityAndHashCoverEveryField) {
  const MonitoredProcessIdentity base{1, 2, 3, "/x", "/A.app", "a", "A"};
  MonitoredProcessIdentity otherOwner = base;
  otherOwner.ownerName = "B";
  MonitoredProcessIdentity movedOptional = base;
  movedOptional.appPath = std::nullopt;
  EXPECT_NE(base, otherOwner);
  EXPECT_EQ(base.id(), otherOwner.id()) << "the application fields are not part of the id";
  // The repeated base collapses into one element, while a different owner or a missing path each
  // adds its own: four entries, three elements.
  const std::unordered_set<MonitoredProcessIdentity> set = {base, base, otherOwner, movedOptional};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(std::hash<MonitoredProcessIdentity>{}(base),
            std::hash<MonitoredProcessIdentity>{}(MonitoredProcessIdentity(base)));
}

TEST(ProcessStatisticsTests, ParsersReadTheKernelsFormats) {
  const auto stat = parseProcessStat(
      "77 (a) b) (c) R 1 77 77 0 -1 4194304 1 2 3 4 150 25 0 0 20 0 3 0 98765 1 2\n");
  ASSERT_TRUE(stat);
  // The command reaches from the first opening to the last closing parenthesis, giving "a) b) (c";
  // stopping at the first closing one would shift every later field. 150 and 25 are the user and
  // system ticks, 98765 the start.
  EXPECT_EQ(*stat, (ProcessStat{77, "a) b) (c", 'R', 150, 25, 98765, false}));
  const auto kernelThread =
      parseProcessStat("2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 3 0 0 20 0 1 0 7 0 0\n");
  ASSERT_TRUE(kernelThread);
  EXPECT_TRUE(kernelThread->kernelThread) << "PF_KTHREAD in the flags";
  // The first record ends before the start time and the second has no numeric pid. Both are
  // refused as a whole instead of being filled with zeros.
  EXPECT_FALSE(parseProcessStat("77 (a) R 1 2 3"));
  EXPECT_FALSE(parseProcessStat("x (a) R 1 77 77 0 -1 4194304 1 2 3 4 150 25 0 0 20 0 3 0 9"));

  // Anonymous, shared and swapped memory are added: 100 + 20 + 3 = 123 kB, returned in bytes.
  // Missing shared or swapped lines count as nothing, but without the anonymous line there is no
  // figure at all.
  EXPECT_EQ(parseMemoryFootprint("RssAnon:\t 100 kB\nRssShmem:\t 20 kB\nVmSwap:\t 3 kB\n"),
            123u * 1024);
  EXPECT_EQ(parseMemoryFootprint("RssAnon:\t 100 kB\n"), 100u * 1024);
  EXPECT_FALSE(parseMemoryFootprint("Name:\tkworker\nVmSwap:\t 3 kB\n"));
  EXPECT_EQ(parseProcessIO("rchar: 9\nread_bytes: 4096\nwrite_bytes: 512\n"),
            (ProcessIOCounters{4096, 512}));
  // Both counters are required, so a lone read count gives nothing instead of zero writes.
  EXPECT_FALSE(parseProcessIO("read_bytes: 4096\n"));
}

}  // namespace
}  // namespace corvane
