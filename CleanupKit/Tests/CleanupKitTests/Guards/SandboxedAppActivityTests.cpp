// Which Flatpak and Snap applications run, from the control groups of the processes: parsed from
// cgroup texts, read from a process table, asked through the process snapshot once per scan and
// live by the Trash run.
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <CleanupKit/Guards/CleanupProcessSnapshot.hpp>
#include <CleanupKit/Guards/LiveOccupancy.hpp>
#include <CleanupKit/Guards/SandboxedAppActivity.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using Kind = SandboxedApp::Kind;

// Feeds whole cgroup texts to the parser, which must find the application in the unit's name and
// give nothing for units of other kinds or malformed names.
TEST(SandboxedAppActivityTests, ControlGroupsNameTheApplicationOfTheirUnit) {
  const std::string user = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
  struct Case {
    std::string text;
    std::vector<SandboxedApp> apps;
  };
  // A Flatpak identifier stands between "app-flatpak-" and the dash before the closing number,
  // with its own dashes escaped by systemd: "com.example.My\x2dApp-4410" gives
  // "com.example.My-App". A snap's name is the part between the first two dots. Without the
  // number, without dots in the identifier or with capitals in the snap's name, nothing is found.
  for (const Case& test : std::vector<Case>{
           {user + "app-flatpak-org.mozilla.firefox-21388.scope\n",
            {{Kind::flatpak, "org.mozilla.firefox"}}},
           {user + "app-flatpak-com.example.My\\x2dApp-4410.scope",
            {{Kind::flatpak, "com.example.My-App"}}},
           {user + "snap.spotify.spotify-6f1b2a04-1c55-4c57-9fa2-4d1ea9d3b1a1.scope",
            {{Kind::snap, "spotify"}}},
           {"0::/system.slice/snap.lxd.daemon.service", {{Kind::snap, "lxd"}}},
           {"12:pids:" + user + "snap.code_insiders.code.scope\n0::" + user.substr(3) +
                "snap.code_insiders.code.scope",
            {{Kind::snap, "code_insiders"}, {Kind::snap, "code_insiders"}}},
           {user + "app-gnome-org.gnome.Maps-1234.scope", {}},
           {user + "app-flatpak-Maps-1234.scope", {}},
           {user + "app-flatpak-org.gnome.Maps.scope", {}},
           {user + "snap.Bad_Name.x.scope", {}},
           {"0::/", {}},
           {"garbage", {}},
           {"", {}},
       }) {
    // One application named on two lines appears twice here; the set returned by running merges
    // such repeats.
    EXPECT_EQ(SandboxedAppActivity::appsIn(test.text), test.apps) << test.text;
  }
}

// A process table of fixture folders, each process with its cgroup file.
class SandboxedAppTableTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  // Declared after root because its initializer makes a folder there, and members are initialised
  // in the order of declaration.
  std::string proc = root.makeFolder("proc");

  void process(int pid, const std::string& unit) {
    root.writeFile("proc/" + std::to_string(pid) + "/cgroup",
                   "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + unit + "\n");
  }
};

TEST_F(SandboxedAppTableTests, TheTableIsReadOnceAndTheTrashRunAsksItLive) {
  process(101, "app-flatpak-org.gnome.Maps-101.scope");
  process(102, "snap.spotify.spotify-1.scope");
  process(103, "gnome-terminal-server.service");
  root.makeFolder("proc/104");  // gone, or its cgroup unreadable
  root.makeFolder("proc/self");

  // The folders without a cgroup file, 104 and self, are passed over and do not spoil the reading.
  // A missing table is different and gives null.
  EXPECT_EQ(SandboxedAppActivity::running(proc),
            (std::set<SandboxedApp>{{Kind::flatpak, "org.gnome.Maps"}, {Kind::snap, "spotify"}}));
  EXPECT_EQ(SandboxedAppActivity::running(root / "missing"), std::nullopt);

  CleanupProbeSettings settings;
  settings.procRoot = proc;
  CleanupProcessSnapshot::Sources sources = CleanupProcessSnapshot::Sources::system(settings);
  std::atomic<int> reads = 0;
  // The init capture copies the original source before the assignment replaces it; calling the
  // member itself from here would recurse without end.
  sources.sandboxedApplications = [&, read = sources.sandboxedApplications] {
    ++reads;
    return read();
  };
  CleanupProcessSnapshot snapshot(std::move(sources));
  // The answer has three states: true, false and, for a table that could not be read, null. The
  // kind is part of the question, so a Flatpak's identifier asked as a snap is not running.
  EXPECT_EQ(snapshot.sandboxedApplicationRuns({Kind::flatpak, "org.gnome.Maps"}), true);
  EXPECT_EQ(snapshot.sandboxedApplicationRuns({Kind::flatpak, "org.gnome.Weather"}), false);
  EXPECT_EQ(snapshot.sandboxedApplicationRuns({Kind::snap, "org.gnome.Maps"}), false);
  EXPECT_EQ(reads, 1);
  CleanupProbeSettings unreadable;
  unreadable.procRoot = root / "missing";
  EXPECT_EQ(CleanupProcessSnapshot(CleanupProcessSnapshot::Sources::system(unreadable))
                .sandboxedApplicationRuns({Kind::snap, "spotify"}),
            std::nullopt);

  // The Trash run refuses what a running application keeps, whatever it is, and asks afresh
  // once its reading's interval has passed.
  PlatformContext context = PlatformContext::forHome("/home/me");
  // Time moves only when the test advances this clock, so the reading cannot expire between the
  // checks.
  const auto clock = std::make_shared<ManualClock>();
  context.clock = clock;
  const LiveOccupancy::Check live = LiveOccupancy::live(context, proc);
  // The application is taken from the path: the folder below .var/app is the Flatpak identifier,
  // the one below snap the snap's name.
  EXPECT_EQ(live("/home/me/.var/app/org.gnome.Maps/cache"),
            std::string(LiveOccupancy::applicationRunning));
  EXPECT_EQ(live("/home/me/snap/spotify/common/.cache"),
            std::string(LiveOccupancy::applicationRunning));
  EXPECT_EQ(live("/home/me/.var/app/org.gnome.Weather/cache"), std::nullopt);
  EXPECT_EQ(live("/home/me/.cache/org.gnome.Maps"), std::nullopt) << "no application's folder";
  // The process is gone at once, but the kept reading still names it. Without the advance on the
  // next line the entry would still be refused.
  std::filesystem::remove_all(root / "proc/101");
  clock->advance(LiveOccupancy::readingLifetime);
  EXPECT_EQ(live("/home/me/.var/app/org.gnome.Maps/cache"), std::nullopt) << "quit since";
  // An unreadable table refuses the entry with a reason of its own and does not let it through as
  // idle.
  EXPECT_EQ(LiveOccupancy::live(context, root / "missing")("/home/me/snap/spotify/common/.cache"),
            std::string(LiveOccupancy::applicationUnknown));
}

}  // namespace
}  // namespace corvane
