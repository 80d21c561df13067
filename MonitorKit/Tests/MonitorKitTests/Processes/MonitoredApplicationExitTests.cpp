/*
 * Starts real processes, reads each one's MonitoredProcessIdentity through a ProcessInspector and
 * hands it to MonitoredApplicationExit::request. An accepted request ends the process with
 * SIGTERM, while a refused one must leave it running, so the tests look at the process as well as
 * at the Result. The fixture's inspector combines the machine's process table with a private
 * applications folder, which lets a test decide what counts as an application. A bundle or desktop
 * entry has to be on disk before the identity is read, because the identity takes its application
 * fields from it.
 */
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <MonitorKit/Processes/MonitoredApplicationExit.hpp>
#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "LiveProcess.hpp"

namespace corvane {
namespace {

using Result = MonitoredApplicationExit::Result;
using testing::LiveProcess;

// The entries go in unescaped, so callers pass finished key and value elements and can join
// several by concatenation.
std::string infoPlist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
         "</dict></plist>\n";
}

std::string identifierEntry(const std::string& identifier) {
  return "<key>CFBundleIdentifier</key><string>" + identifier + "</string>";
}

// Live processes of this user over the machine's /proc, with desktop entries from a fixture
// applications folder.
class MonitoredApplicationExitTests : public ::testing::Test {
 protected:
  // Declared before the inspector, whose initializer already uses the folder's path; members are
  // initialized in declaration order.
  testing::TemporaryDirectory folder;
  // The desktop entry index gets the fixture folder alone, so entries installed on the machine
  // cannot give a test process an application. Processes still come from the real /proc and are
  // limited to this user's id.
  std::shared_ptr<const ProcessInspector> inspector = std::make_shared<const ProcessInspector>(
      SystemRoots::machine(),
      std::make_shared<const RunningApplications>(
          "/proc",
          std::make_shared<const DesktopEntryIndex>(
              std::vector<std::string>{folder / "applications"}, std::vector<std::string>{}),
          ::getuid(), std::vector<std::string>{}));

  // Foo.app (or `bundle`) whose program `executable` runs, described by `info`.
  std::optional<LiveProcess> startBundle(const std::string& info,
                                         std::vector<std::string> arguments = {},
                                         const std::string& bundle = "Foo.app",
                                         const std::string& executable = "Foo") {
    // Written before the program starts, so the description is there for the first identity read.
    // Calling again with the same bundle overwrites it, which the table of cases below relies on.
    folder.writeFile(bundle + "/Contents/Info.plist", infoPlist(info));
    return LiveProcess::start(
        LiveProcess::install(folder, bundle + "/Contents/MacOS/" + executable),
        std::move(arguments));
  }

  std::optional<MonitoredProcessIdentity> identityOf(const LiveProcess& process) const {
    return MonitoredProcessIdentity::read(process.pid(), *inspector);
  }

  Result request(const MonitoredProcessIdentity& identity) const {
    return MonitoredApplicationExit::request(identity, *inspector);
  }

  // Gives the applications folder a time it never had, since two changes within one clock tick
  // can leave it alone and the index rebuilds on a new time only.
  void markApplicationsChanged() {
    // Braced initializers run left to right, so the increment happens first and both the access
    // and the modification time get the new value: 1001 on the first call, 1002 on the next.
    const timespec times[2] = {{++applicationsTime_, 0}, {applicationsTime_, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "applications").c_str(), times, 0), 0);
  }

 private:
  time_t applicationsTime_ = 1000;
};

TEST_F(MonitoredApplicationExitTests, AnApplicationOfThisUserIsAskedToQuit) {
  auto process = startBundle(identifierEntry("com.example.Foo"));
  ASSERT_TRUE(process);
  const auto identity = identityOf(*process);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->pid, process->pid());
  EXPECT_EQ(identity->executable, folder / "Foo.app/Contents/MacOS/Foo");
  EXPECT_EQ(identity->appPath, folder / "Foo.app");
  EXPECT_EQ(identity->bundleID, "com.example.Foo");
  EXPECT_EQ(identity->ownerName, "Foo");
  // The start time is only compared roughly with the wall clock, within 600 seconds either way.
  // That is enough to catch a wrong unit or a missing boot time without failing on a slow machine.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  EXPECT_NEAR(static_cast<double>(identity->startSeconds), static_cast<double>(now), 600);
  EXPECT_TRUE(identity->isCurrent(*inspector));

  EXPECT_EQ(request(*identity), Result::requested);
  // The request does not wait, so the test must wait for the end itself before it checks that the
  // identity is stale. The returned signal shows that the process was ended by SIGTERM.
  EXPECT_EQ(process->waitForEnd(), SIGTERM);
  EXPECT_FALSE(identity->isCurrent(*inspector));
  EXPECT_EQ(request(*identity), Result::identityChanged) << "an ended process";
}

TEST_F(MonitoredApplicationExitTests, ARequestDoesNotWaitForTheApplicationToQuit) {
  auto process = startBundle(identifierEntry("com.example.Foo"), {"--ignore-term"});
  ASSERT_TRUE(process);
  const auto identity = identityOf(*process);
  ASSERT_TRUE(identity);
  EXPECT_EQ(request(*identity), Result::requested);
  EXPECT_TRUE(process->isRunning()) << "the application ignored the request";
  // A process that is about to end may still count as running for a moment. An answered command
  // shows that it is still working after the request.
  EXPECT_EQ(process->ask("write " + (folder / "alive")), "written");
}

TEST_F(MonitoredApplicationExitTests, AnIdentityThatNoLongerMatchesIsRefused) {
  auto process = startBundle(identifierEntry("com.example.Foo"));
  ASSERT_TRUE(process);
  const auto identity = identityOf(*process);
  ASSERT_TRUE(identity);

  // Each copy below changes one field of a valid identity. A different start time or executable
  // means another run and gives identityChanged, even though the pid still exists.
  MonitoredProcessIdentity earlierRun = *identity;
  earlierRun.startSeconds -= 1;
  EXPECT_EQ(request(earlierRun), Result::identityChanged) << "the pid was reused";
  MonitoredProcessIdentity otherProgram = *identity;
  otherProgram.executable = "/usr/bin/other";
  EXPECT_EQ(request(otherProgram), Result::identityChanged);

  // From here on the pid, start time and executable still match, so the run itself is current.
  // Only the application fields disagree, and that gives unavailable instead of identityChanged.
  MonitoredProcessIdentity otherBundle = *identity;
  otherBundle.bundleID = "com.example.Other";
  EXPECT_EQ(request(otherBundle), Result::unavailable);
  MonitoredProcessIdentity noBundle = *identity;
  // A missing identifier does not act as a wildcard: it has to match what the running application
  // has.
  noBundle.bundleID.reset();
  EXPECT_EQ(request(noBundle), Result::unavailable);
  MonitoredProcessIdentity otherPath = *identity;
  otherPath.appPath = folder / "Elsewhere.app";
  EXPECT_EQ(request(otherPath), Result::unavailable);
  EXPECT_TRUE(process->isRunning()) << "no refused request sent anything";
}

TEST_F(MonitoredApplicationExitTests, SystemProductAgentAndSessionProgramsAreNeverQuit) {
  struct Case {
    std::string name;
    std::string info;
    std::string executable = "Foo";
    // Most rows expect a refusal, so the defaults let them give just a name and an Info.plist.
    Result expected = Result::unavailable;
  };
  // The shell and message bus rows carry ordinary identifiers, so their refusal rests on the
  // program's file name. The last row is the counterexample: "zir.oruziru.rodent" starts with the
  // letters of "zir.oruziru.rod", but no dot follows them, so it is an ordinary application and is
  // asked to quit.
  const std::vector<Case> cases = {
      {"product", identifierEntry("zir.oruziru.rod")},
      {"product helper", identifierEntry("zir.oruziru.rod.uninstall-helper")},
      {"product prefix", identifierEntry("com.corvane.Tool")},
      {"system", identifierEntry("com.apple.Safari")},
      {"no identifier", "<key>CFBundleName</key><string>Foo</string>"},
      {"menu bar agent", identifierEntry("com.example.Agent") + "<key>LSUIElement</key><true/>"},
      {"background only",
       identifierEntry("com.example.Daemon") + "<key>LSBackgroundOnly</key><true/>"},
      {"desktop shell", identifierEntry("com.example.Shell"), "gnome-shell"},
      {"message bus", identifierEntry("com.example.Bus"), "dbus-daemon"},
      {"similar to the product", identifierEntry("zir.oruziru.rodent"), "Foo", Result::requested},
  };
  for (const Case& example : cases) {
    SCOPED_TRACE(example.name);
    auto process = startBundle(example.info, {}, "Foo.app", example.executable);
    ASSERT_TRUE(process);
    const auto identity = identityOf(*process);
    ASSERT_TRUE(identity);
    EXPECT_EQ(request(*identity), example.expected);
    if (example.expected == Result::requested) {
      EXPECT_EQ(process->waitForEnd(), SIGTERM);
    } else {
      EXPECT_TRUE(process->isRunning());
    }
  }
}

// A program outside any bundle or desktop entry still has an identity, named after its file, but
// there is no application to quit.
TEST_F(MonitoredApplicationExitTests, CommandLineProgramsAndThisProcessAreNotApplications) {
  auto process = LiveProcess::start(LiveProcess::install(folder, "bin/tool"));
  ASSERT_TRUE(process);
  const auto identity = identityOf(*process);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->bundleID, std::nullopt);
  EXPECT_EQ(identity->ownerName, "tool");
  EXPECT_EQ(request(*identity), Result::unavailable);

  // The test process has a valid identity too, and a request that got through would end the test
  // run.
  const auto self = MonitoredProcessIdentity::read(::getpid(), *inspector);
  ASSERT_TRUE(self);
  EXPECT_EQ(request(*self), Result::unavailable);
  // An unprivileged user usually cannot read the program link of pid 1, so the check applies only
  // when an identity comes back.
  if (const auto init = MonitoredProcessIdentity::read(1, *inspector)) {
    EXPECT_EQ(request(*init), Result::unavailable);
  }
  EXPECT_TRUE(process->isRunning());
}

TEST_F(MonitoredApplicationExitTests, TheProgramOfADesktopEntryIsQuitUnlessMenusHideTheEntry) {
  struct Case {
    std::string id;
    std::string keys;
    Result expected;
  };
  // Each case has its own id, and with it its own program path and entry file, so entries left
  // from earlier rounds do not match the current program.
  for (const Case& example : {Case{"org.example.Viewer", "", Result::requested},
                              Case{"org.example.Daemon", "NoDisplay=true\n", Result::unavailable},
                              Case{"org.example.Gone", "Hidden=true\n", Result::unavailable}}) {
    SCOPED_TRACE(example.id);
    const std::string program = LiveProcess::install(folder, "opt/" + example.id + "/run");
    const std::string entry =
        folder.writeFile("applications/" + example.id + ".desktop",
                         "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=" + program +
                             " %F\n" + example.keys);
    // Has to come after the entry is written and before the identity is read, or the index could
    // still answer from the previous round.
    markApplicationsChanged();
    auto process = LiveProcess::start(program);
    ASSERT_TRUE(process);
    const auto identity = identityOf(*process);
    ASSERT_TRUE(identity);
    // The identifier is the entry's file name without ".desktop", and the application path is the
    // entry file itself. This holds for hidden entries too: they name the process but do not make
    // it quittable.
    EXPECT_EQ(identity->bundleID, example.id);
    EXPECT_EQ(identity->appPath, entry);
    EXPECT_EQ(identity->ownerName, "Picture Viewer");
    EXPECT_EQ(request(*identity), example.expected);
    if (example.expected == Result::requested) {
      EXPECT_EQ(process->waitForEnd(), SIGTERM);
    } else {
      EXPECT_TRUE(process->isRunning());
    }
  }
}

TEST(MonitoredApplicationExitUserTests, AnotherUsersApplicationIsNotQuit) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "starting a process as another user needs root";
  }
  // Made without the fixture, because the other user must be able to reach and run the program
  // inside this folder.
  const auto folder = testing::TemporaryDirectory::forUnprivilegedUser();
  folder.makeFolder("Foo.app/Contents/MacOS");  // searchable by the other user
  folder.writeFile("Foo.app/Contents/Info.plist", infoPlist(identifierEntry("com.example.Foo")));
  auto process = LiveProcess::start(LiveProcess::install(folder, "Foo.app/Contents/MacOS/Foo"), {},
                                    testing::UnprivilegedChild::uid);
  ASSERT_TRUE(process);
  // The live process table: the other user's process is real.
  const ProcessInspector& machine = ProcessInspector::shared();
  const auto identity = MonitoredProcessIdentity::read(process->pid(), machine);
  ASSERT_TRUE(identity) << "root reads every process";
  EXPECT_EQ(identity->bundleID, "com.example.Foo");
  // Root may normally signal any user's process, so the refusal has to come from the request's own
  // rules and not from a failed kill.
  EXPECT_EQ(MonitoredApplicationExit::request(*identity, machine), Result::unavailable);
  EXPECT_TRUE(process->isRunning());
}

TEST(MonitoredApplicationExitResultTests, ResultsUseTheirRawTexts) {
  EXPECT_EQ(rawValue(Result::requested), "requested");
  EXPECT_EQ(rawValue(Result::identityChanged), "identityChanged");
  EXPECT_EQ(fromRaw<Result>("unavailable"), Result::unavailable);
  EXPECT_EQ(fromRaw<Result>("rejected"), Result::rejected);
  // Raw texts match by exact case, and an unknown text gives no value instead of a default.
  EXPECT_EQ(fromRaw<Result>("Requested"), std::nullopt);
  // A protected identifier covers itself and whatever follows it after a dot. "zir.oruziru.rodx"
  // and "com.applesauce.x" only share leading letters with protected names, so they stay
  // unprotected.
  EXPECT_TRUE(MonitoredApplicationExit::isProtectedBundleIdentifier("zir.oruziru.rod.x"));
  EXPECT_FALSE(MonitoredApplicationExit::isProtectedBundleIdentifier("zir.oruziru.rodx"));
  EXPECT_FALSE(MonitoredApplicationExit::isProtectedBundleIdentifier("com.applesauce.x"));
}

}  // namespace
}  // namespace corvane
