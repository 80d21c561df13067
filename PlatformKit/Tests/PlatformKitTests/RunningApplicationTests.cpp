/*
 * Lays out a made-up /proc, application bundles and desktop entries in a temporary folder and
 * checks which processes RunningApplications reports as applications, and with which facts. A
 * process is given by the target of its exe link and the owner in its status file; that program is
 * then matched with a bundle or a desktop entry. Each lookup builds a new RunningApplications, yet
 * within a test they share one desktop entry index, which has to notice changed entries.
 */
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/RunningApplication.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

constexpr uid_t user = 1000;

std::string plist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
         "</dict></plist>\n";
}

class RunningApplicationTests : public ::testing::Test {
 protected:
  // Must stay ahead of `entries`, whose initializer already needs the folder's path; members are
  // set up in the order they are declared.
  testing::TemporaryDirectory folder;
  std::shared_ptr<DesktopEntryIndex> entries = std::make_shared<DesktopEntryIndex>(
      std::vector<std::string>{folder / "applications"}, std::vector<std::string>{});

  // A process of `owner` running `program` (created when missing).
  void process(int pid, const std::string& program, uid_t owner = user) const {
    // An absolute program has to lie inside `folder`: the folder's path and the slash are cut off
    // to get the relative path that is written.
    if (!program.empty() && program.front() == '/') {
      folder.writeFile(program.substr(folder.path().size() + 1), "", 0755);
    }
    const std::string id = std::to_string(owner);
    // The four numbers are the real, effective, saved and file system user; all get the same
    // owner. The name x matches no program used here, so a result cannot come from it.
    folder.writeFile("proc/" + std::to_string(pid) + "/status",
                     "Name:\tx\nUmask:\t0022\nUid:\t" + id + "\t" + id + "\t" + id + "\t" + id +
                         "\nGid:\t100\t100\t100\t100\n");
    folder.makeLink("proc/" + std::to_string(pid) + "/exe", program);
  }
  std::string bundle(const std::string& name, const std::string& info) const {
    folder.writeFile("Apps/" + name + "/Contents/Info.plist", plist(info));
    return folder / ("Apps/" + name);
  }
  RunningApplications applications(std::vector<std::string> languages = {}) const {
    return RunningApplications(folder / "proc", entries, user, std::move(languages));
  }
};

TEST_F(RunningApplicationTests, ABundleExecutableIsAnApplicationWithTheBundlesFacts) {
  const std::string app = bundle("Editor.app",
                                 "<key>CFBundleIdentifier</key><string>com.example.Editor</string>"
                                 "<key>CFBundleName</key><string>Editor Pro</string>");
  process(40, app + "/Contents/MacOS/Editor");
  const auto found = applications().application(40);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found,
            (RunningApplication{40, "com.example.Editor", app, app + "/Contents/MacOS/Editor",
                                "Editor Pro", RunningApplication::ActivationPolicy::regular}));

  process(41, app + "/Contents/Resources/bin/tool");
  EXPECT_FALSE(applications().application(41)) << "a program elsewhere in the bundle";
  process(42, app + "/Contents/MacOS/Editor", 0);
  EXPECT_FALSE(applications().application(42)) << "another user's process";
  EXPECT_FALSE(applications().application(43)) << "no such process";
}

TEST_F(RunningApplicationTests, BundleKeysDecideNameAndActivationPolicy) {
  struct Case {
    std::string info;
    std::optional<std::string> identifier;
    std::string name;
    RunningApplication::ActivationPolicy policy;
  };
  using Policy = RunningApplication::ActivationPolicy;
  // The name falls back from the display name to the bundle name to the folder without its
  // extension: the program is a lowercase plain, so Plain comes from Plain.app. LSUIElement counts
  // as the text 1 too, and LSBackgroundOnly outweighs it.
  const std::vector<Case> cases = {
      {"", std::nullopt, "Plain", Policy::regular},
      {"<key>CFBundleDisplayName</key><string>Shown</string>"
       "<key>CFBundleName</key><string>Short</string>",
       std::nullopt, "Shown", Policy::regular},
      {"<key>CFBundleIdentifier</key><string>a.b</string><key>LSUIElement</key><true/>", "a.b",
       "Plain", Policy::accessory},
      {"<key>LSUIElement</key><string>1</string>", std::nullopt, "Plain", Policy::accessory},
      {"<key>LSUIElement</key><false/>", std::nullopt, "Plain", Policy::regular},
      {"<key>LSBackgroundOnly</key><true/><key>LSUIElement</key><true/>", std::nullopt, "Plain",
       Policy::prohibited},
  };
  int pid = 50;
  for (const Case& example : cases) {
    // The same bundle is rewritten for each case, while a fresh pid keeps the earlier processes
    // out of the lookup.
    const std::string app = bundle("Plain.app", example.info);
    process(++pid, app + "/Contents/MacOS/plain");
    const auto found = applications().application(pid);
    ASSERT_TRUE(found) << example.info;
    EXPECT_EQ(found->bundleIdentifier, example.identifier) << example.info;
    EXPECT_EQ(found->localizedName, example.name) << example.info;
    EXPECT_EQ(found->activationPolicy, example.policy) << example.info;
  }
}

TEST_F(RunningApplicationTests, TheProgramOfADesktopEntryIsAnApplication) {
  const std::string program = folder / "opt/viewer/viewer";
  folder.writeFile(
      "applications/org.example.Viewer.desktop",
      "[Desktop Entry]\nType=Application\nName=Viewer\nName[zh_CN]=查看器\nIcon=viewer\nExec=" +
          program + " %U\n");
  process(60, program);
  // The language has a hyphen, the entry's key an underscore, and they must still meet for the
  // Chinese name to win over Viewer.
  const auto found = applications({"zh-CN"}).application(60);
  ASSERT_TRUE(found);
  // The identifier is the entry's file name without its extension, and the entry itself takes the
  // place a bundle's path has in the first test.
  EXPECT_EQ(*found,
            (RunningApplication{
                60, "org.example.Viewer", folder / "applications/org.example.Viewer.desktop",
                program, "查看器", RunningApplication::ActivationPolicy::regular, "viewer"}));

  folder.writeFile(
      "applications/org.example.Viewer.desktop",
      "[Desktop Entry]\nType=Application\nName=Viewer\nNoDisplay=true\nExec=" + program + "\n");
  // The index rebuilds when the folder's time changes, which a rewrite in place does not do.
  const timespec times[2] = {{1000, 0}, {1000, 0}};
  // A time 1000 seconds after 1970 cannot be the one the index saw when the folder was new.
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "applications").c_str(), times, 0), 0);
  EXPECT_EQ(applications().application(60)->activationPolicy,
            RunningApplication::ActivationPolicy::accessory);

  process(61, folder / "opt/other");
  EXPECT_FALSE(applications().application(61)) << "a program no entry starts";
}

}  // namespace
}  // namespace corvane
