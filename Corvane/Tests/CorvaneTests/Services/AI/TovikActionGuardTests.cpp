/*
 * Checks what becomes of an assistant's proposed actions before they are offered: a quit must name
 * an ordinary application of the user, and an uninstall must refer to something usable. Each test
 * builds a process tree, bundles and desktop entries in a temporary folder, and the guard sees
 * them through the application list in `context`. An action that fails is not dropped but turned
 * into one that opens a matching view, with its texts in the interface language. That language is
 * a shared setting, so the tests that compare texts set it first.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/DesktopEntryIndex.hpp>
#include <PlatformKit/RunningApplication.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/TovikActionGuard.hpp"

namespace corvane {
namespace {

using ActionKind = TovikAction::Kind;
// Used both as the default owner of fixture processes and as the user the application list works
// for, so a process made without an owner counts as the user's own.
const uid_t user = ::getuid();

// A fixture /proc with application bundles and desktop entries, seen as `user`.
class TovikActionGuardTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory folder;
  // Members are initialised in the order they are declared. The folder must come first because its
  // path is used here, and these entries must exist before the application list that takes them.
  std::shared_ptr<DesktopEntryIndex> entries = std::make_shared<DesktopEntryIndex>(
      std::vector<std::string>{folder / "applications"}, std::vector<std::string>{});
  std::shared_ptr<RunningApplications> applications = std::make_shared<RunningApplications>(
      folder / "proc", entries, user, std::vector<std::string>{});
  // The guard learns its own pid from the context, so a test can give that pid to a fixture
  // process and see it refused.
  static constexpr pid_t ownPID = 700;
  // Holds a plain pointer, while `applications` keeps the list alive. It must therefore stay
  // declared after that member.
  TovikActionGuard::QuitContext context{applications.get(), ownPID};

  void process(int pid, const std::string& program, uid_t owner = user) const {
    // `program` has to be a full path inside the fixture folder. The folder's path and the slash
    // after it are cut off: with folder `/tmp/x`, `/tmp/x/bin/tool` is written as `bin/tool`.
    folder.writeFile(program.substr(folder.path().size() + 1), "", 0755);
    const std::string id = std::to_string(owner);
    // The Uid line of a Linux status file holds the real, effective, saved and file system ids.
    // All four get the same owner, so it does not matter which one is read.
    folder.writeFile("proc/" + std::to_string(pid) + "/status", "Name:\tx\nUid:\t" + id + "\t" +
                                                                    id + "\t" + id + "\t" + id +
                                                                    "\nGid:\t100\t100\t100\t100\n");
    folder.makeLink("proc/" + std::to_string(pid) + "/exe", program);
  }
  // A running bundle "<name>.app" whose program is `program`, with the given Info.plist keys.
  std::string bundleProcess(int pid, const std::string& name, const std::string& keys,
                            const std::string& program = "main", uid_t owner = user) const {
    folder.writeFile(
        "Apps/" + name + ".app/Contents/Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + keys + "</dict></plist>");
    const std::string app = folder / ("Apps/" + name + ".app");
    // The program goes where a bundle keeps its executables, so the path of the process leads back
    // to the bundle and its Info.plist.
    process(pid, app + "/Contents/MacOS/" + program, owner);
    return app;
  }
  static std::string identifier(const std::string& value) {
    return "<key>CFBundleIdentifier</key><string>" + value + "</string>";
  }
};

TEST_F(TovikActionGuardTests, QuitsOnlyOrdinaryApplicationsOfOthers) {
  // The pids given here are the keys of the case table below. 112 is left out on purpose, as the
  // pid that no process has.
  bundleProcess(100, "Editor", identifier("org.example.Editor"));
  // Pairs with pid 106: LSUIElement marks an accessory application, which may still be quit, while
  // LSBackgroundOnly rules a bundle out.
  bundleProcess(101, "Agent", identifier("org.example.Agent") + "<key>LSUIElement</key><true/>");
  bundleProcess(102, "Finder", identifier("COM.APPLE.x"));
  bundleProcess(103, "Twin", identifier("zir.oruziru.rod.x"));
  bundleProcess(104, "Copy", identifier("ZIR.ORUZIRU.ROD"));
  // The product's family ends at a dot. `zir.oruziru.rod` and `zir.oruziru.rod.x` are refused, but
  // `zir.oruziru.rodent` merely starts with the same letters and may be quit.
  bundleProcess(113, "Rodent", identifier("zir.oruziru.rodent"));
  bundleProcess(105, "Helper", identifier("com.corvane.helper"));
  bundleProcess(106, "Daemon",
                identifier("org.example.Daemon") + "<key>LSBackgroundOnly</key><true/>");
  // The identifier is an ordinary one, so only the program name `gnome-shell` can cause the
  // refusal.
  bundleProcess(107, "Shell", identifier("org.example.Shell"), "gnome-shell");
  // Everything but the owner is ordinary here, so the refusal has to come from the uid.
  bundleProcess(108, "Nobody", identifier("org.example.Nobody"), "main", 65534);
  bundleProcess(ownPID, "Self", identifier("org.example.Self"));
  bundleProcess(109, "Anonymous", "");
  process(110, folder / "bin/tool");
  const std::string viewer = folder / "opt/viewer/viewer";
  // Exec names the same path as the process's `exe` link. This makes pid 111 an application
  // without a bundle, while pid 110, which has no entry, stays a mere program.
  folder.writeFile("applications/org.example.Viewer.desktop",
                   "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + viewer + "\n");
  process(111, viewer);

  struct Case {
    // Wider than a `pid_t`, because the number comes from a reply. 1 << 31 is 2147483648, one more
    // than a signed 32-bit pid can hold, and must be refused rather than narrowed to some other
    // pid.
    std::int64_t pid;
    bool safe;
    const char* why;
  };
  const Case cases[] = {
      {0, false, "pid 0"},
      {1, false, "pid 1"},
      {-5, false, "a negative pid"},
      {std::int64_t{1} << 31, false, "beyond a 32-bit pid"},
      {ownPID, false, "the assistant's own process"},
      {110, false, "a program that is no application"},
      {112, false, "no such process"},
      {102, false, "a system identifier in capitals"},
      {103, false, "the product's own identifier family"},
      {105, false, "the product's former prefix"},
      {106, false, "a background-only bundle"},
      {107, false, "a program the session depends on"},
      {108, false, "another user's process"},
      {100, true, "an ordinary application"},
      {101, true, "an accessory application"},
      {104, false, "another copy of the product, in capitals"},
      {113, true, "an identifier that only resembles the product's"},
      {109, true, "a bundle without identifier"},
      {111, true, "the program of a desktop entry"},
  };
  for (const Case& example : cases) {
    EXPECT_EQ(TovikActionGuard::isSafeToQuit(example.pid, context), example.safe) << example.why;
  }
  // Pid 100 was accepted above, so the missing list alone makes the difference: what cannot be
  // looked up is not quit.
  EXPECT_FALSE(TovikActionGuard::isSafeToQuit(100, {nullptr, ownPID})) << "no application list";
}

TEST_F(TovikActionGuardTests, AnUnsafeQuitOpensTheMonitorInstead) {
  // The replacement title and detail are compared word for word, so the language has to be fixed
  // before the first call.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  bundleProcess(100, "Editor", identifier("org.example.Editor"));
  // The values go by position: id, kind, title, detail, application name, bundle identifier,
  // application path, pid, process name and metric.
  const TovikAction safe{"q1", ActionKind::quitProcess, "End Editor", "", {}, {}, {}, 100, "Editor",
                         "90%"};
  EXPECT_EQ(TovikActionGuard::sanitize(safe, std::nullopt, context), safe);

  TovikAction refused = safe;
  refused.processPID = 1;
  // The id, title, process name and metric survive the demotion. The kind changes, the pid is
  // removed so that nothing can act on it, and the detail gives the reason.
  TovikAction demoted = safe;
  demoted.kind = ActionKind::openMonitor;
  demoted.processPID.reset();
  demoted.detail = "Quitting was held back: a system process or an invalid PID.";
  EXPECT_EQ(TovikActionGuard::sanitize(refused, std::nullopt, context), demoted);

  // A title of the action's own was kept above. Only an empty one is filled, with the default for
  // the new kind and not for quitting.
  refused.title.clear();
  demoted.title = "Open Monitor";
  EXPECT_EQ(TovikActionGuard::sanitize(refused, std::nullopt, context), demoted);
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  demoted.title = "打开监控";
  demoted.detail = "已拦下结束进程（系统或无效 PID）";
  EXPECT_EQ(TovikActionGuard::sanitize(refused, std::nullopt, context), demoted)
      << "the held-back texts are in the interface language";
  // The setting outlives this test, so English is put back for whatever runs next.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());

  // Without a pid there is nothing to check, so the action keeps its kind and passes unchanged.
  TovikAction withoutPID = safe;
  withoutPID.processPID.reset();
  EXPECT_EQ(TovikActionGuard::sanitize(withoutPID, std::nullopt, context), withoutPID);
}

TEST_F(TovikActionGuardTests, AnUninstallKeepsOnlyUsableApplicationReferences) {
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  const std::string editor = folder.makeFolder("Apps/Editor.app");
  folder.makeFolder("Apps/Notes");
  // Takes the path first, whereas TovikAction has the name, the identifier and then the path.
  // Absent references are passed as `{}`.
  const auto uninstall = [](std::optional<std::string> path, std::optional<std::string> name,
                            std::optional<std::string> bundleID, std::string title = "") {
    return TovikAction{"u",
                       ActionKind::uninstall,
                       std::move(title),
                       "",
                       std::move(name),
                       std::move(bundleID),
                       std::move(path)};
  };
  // A desktop application: a package's entry and an AppImage, listed by the inventory.
  const std::string entry = folder.writeFile("share/applications/firefox-esr.desktop");
  const std::string appImage = folder.writeFile("Downloads/Obsidian-1.4.16.AppImage");
  const std::set<std::string> known = {editor, entry, appImage};
  struct Case {
    const char* why;
    TovikAction action;
    // No value and an empty set differ. Without a list, an existing bundle on the disk is enough
    // to keep its path; with an empty list, even the existing `Editor.app` loses it.
    std::optional<std::set<std::string>> known;
    TovikAction expected;
  };
  // References are dropped one by one, and the action stays an uninstall while one is left: an
  // unlisted entry named "Firefox ESR" loses its path but keeps its name. When path, name and
  // identifier are all gone or blank, it becomes `openSoftware`, keeping a title such as "Remove"
  // and replacing an empty one with "Open Apps".
  const Case cases[] = {
      {"a known existing bundle", uninstall(editor, "Editor", "a.b"), known,
       uninstall(editor, "Editor", "a.b")},
      {"a listed desktop entry", uninstall(entry, "Firefox ESR", "firefox-esr.desktop"), known,
       uninstall(entry, "Firefox ESR", "firefox-esr.desktop")},
      {"a listed AppImage", uninstall(appImage, {}, {}), known, uninstall(appImage, {}, {})},
      {"an unlisted desktop entry falls back to its name", uninstall(entry, "Firefox ESR", {}),
       std::set<std::string>{editor}, uninstall({}, "Firefox ESR", {})},
      {"without a list only bundles count", uninstall(entry, {}, "firefox-esr"), std::nullopt,
       uninstall({}, {}, "firefox-esr")},
      {"a trailing space stays with the path", uninstall(editor + " ", {}, {}), known,
       uninstall(editor + " ", {}, {})},
      {"an empty known set drops every path", uninstall(editor, "Editor", {}),
       std::set<std::string>{}, uninstall({}, "Editor", {})},
      {"without a list the disk decides", uninstall(editor, {}, {}), std::nullopt,
       uninstall(editor, {}, {})},
      {"a missing bundle", uninstall(folder / "Apps/Gone.app", "Gone", {}), std::nullopt,
       uninstall({}, "Gone", {})},
      {"a folder that is no bundle", uninstall(folder / "Apps/Notes", {}, "n.b"), std::nullopt,
       uninstall({}, {}, "n.b")},
      {"blank name and identifier", uninstall({}, "  ", "\n", "Remove"), std::nullopt,
       TovikAction{"u", ActionKind::openSoftware, "Remove", ""}},
      {"nothing left names the application", uninstall({}, {}, " "), std::nullopt,
       TovikAction{"u", ActionKind::openSoftware, "Open Apps", ""}},
  };
  for (const Case& example : cases) {
    EXPECT_EQ(TovikActionGuard::sanitize(example.action, example.known, context), example.expected)
        << example.why;
  }

  TovikAction software{"s", ActionKind::openSoftware, "", "", " ", {}, folder / "Apps/Gone.app"};
  EXPECT_EQ(TovikActionGuard::sanitize(software, std::nullopt, context),
            (TovikAction{"s", ActionKind::openSoftware, "", ""}))
      << "openSoftware is cleaned but never changes kind or title";

  // Only the middle action needs changing, as it has no reference at all. Its neighbours show that
  // the others pass untouched and that order and count are kept.
  const std::vector<TovikAction> three = {TovikAction{"a", ActionKind::cleanup, "", ""},
                                          uninstall({}, {}, {}),
                                          TovikAction{"c", ActionKind::openSettings, "", ""}};
  const std::vector<TovikAction> guarded =
      TovikActionGuard::sanitizeAll(three, std::nullopt, context);
  // Stops the test on a wrong count, since the lines below index up to 2.
  ASSERT_EQ(guarded.size(), 3U);
  EXPECT_EQ(guarded[0], three[0]);
  EXPECT_EQ(guarded[1].kind, ActionKind::openSoftware);
  EXPECT_EQ(guarded[2], three[2]);
}

}  // namespace
}  // namespace corvane
