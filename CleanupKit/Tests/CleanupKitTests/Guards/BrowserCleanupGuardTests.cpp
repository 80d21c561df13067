/*
 * Checks when a path must be held back from cleaning because a browser may be using it: first with
 * scripted answers, then with fixture process tables and real processes. The scripted tests build
 * a guard through ScriptedBrowserProbes, whose two lambdas supply the answers and log each
 * question, so both the refusal and the order of asking can be compared. The fixture's temporary
 * root holds a made-up home, and the paths under test are mostly built below it. The lock tests
 * plant symbolic links in browser profiles and remove them between cases, because a link left
 * behind would decide the next answer.
 */
#include <atomic>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Guards/BrowserCleanupGuard.hpp>
#include <CleanupKit/Guards/BrowserProfileLocks.hpp>
#include <CleanupTestSupport/QuietScanEnvironment.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "GuardTestSupport.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using Refusal = BrowserCleanupGuard::Refusal;

constexpr auto browserIdle = BrowserCleanupActivity::idle;
constexpr auto browserInUse = BrowserCleanupActivity::inUse;
constexpr auto browserUnknown = BrowserCleanupActivity::unknown;

// Probes that answer from scripts and record the order of the questions.
struct ScriptedBrowserProbes {
  // Successive answers per brand; the last one repeats. A brand not listed is idle.
  std::map<BrowserBrand, std::vector<BrowserCleanupActivity>> brands;
  // One answer serves every path asked about, so a script cannot make two files of one database
  // differ.
  BrowserCleanupActivity openFiles = browserIdle;
  // Holds the raw brand value for a browser question and "open " plus the path for a file
  // question. It is never cleared, so a test that compares it needs a fresh instance.
  std::vector<std::string> questions;

  // Both lambdas capture this, so the returned guard must not be asked once this object is gone.
  // Guards made from one instance draw on the same scripts and write to the same log, and answers
  // changed after this call still take effect.
  BrowserCleanupGuard guard() {
    return BrowserCleanupGuard(
        [this](BrowserBrand brand) {
          // Logged before the script is looked up, so a brand without a script still shows up in
          // the order.
          questions.emplace_back(rawValue(brand));
          // operator[] inserts an empty list for a brand not present yet, so the check for
          // emptiness has to come before front(), which is undefined on an empty vector.
          auto& answers = brands[brand];
          if (answers.empty()) {
            return browserIdle;
          }
          // Copied rather than bound by reference, because the erase below would invalidate a
          // reference to the first element.
          const BrowserCleanupActivity answer = answers.front();
          // Keeping the last answer is what makes it repeat: {idle, inUse} gives idle once and
          // then inUse for each later question.
          if (answers.size() > 1) {
            answers.erase(answers.begin());
          }
          return answer;
        },
        [this](const std::string& path) {
          questions.push_back("open " + path);
          return openFiles;
        });
  }
};

class BrowserCleanupGuardTests : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in order of declaration, and home and
  // chromeProfile are both created through it.
  TemporaryDirectory root;
  const std::string home = root.makeFolder("home");
  // Lies below home, so paths built from it count as Chrome's data when judged against that home.
  // The fixture creates the folder but no History or Cache inside it.
  const std::string chromeProfile =
      root.makeFolder("home/Library/Application Support/Google/Chrome/Default");
};

// A brand is affected when the path lies inside its data and also when the path is a parent of
// that data, since cleaning a parent would take the data with it.
TEST_F(BrowserCleanupGuardTests, AffectedBrowsersAreThoseWhoseDataOverlapsThePath) {
  const auto brands = allCases<BrowserBrand>();
  // Copied into a vector to compare with the guard's result, order included: a path above every
  // brand's data must name the brands in the order allCases gives them.
  const std::vector<BrowserBrand> all(brands.begin(), brands.end());
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(home, home), all);
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers("/", home), all);
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(root.path(), home), all);
  // A shared parent names just the brands with data beneath it, here three of them.
  EXPECT_EQ(
      BrowserCleanupGuard::affectedBrowsers(home + "/Library/Caches", home),
      (std::vector<BrowserBrand>{BrowserBrand::safari, BrowserBrand::chrome, BrowserBrand::edge}));
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(chromeProfile + "/History", home),
            std::vector<BrowserBrand>{BrowserBrand::chrome});
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(home + "/.config/microsoft-edge/Default", home),
            std::vector<BrowserBrand>{BrowserBrand::edge});
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(home + "/.cache/google-chrome/Default", home),
            std::vector<BrowserBrand>{BrowserBrand::chrome});
  // Names are compared as whole path components, so a sibling folder that merely begins with
  // "Safari" is not Safari's data.
  EXPECT_TRUE(BrowserCleanupGuard::affectedBrowsers(home + "/Library/Safari-backup", home).empty());
  // The Linux browsers' folders, each its brand's alone.
  for (const auto& [relative, brand] : std::vector<std::pair<std::string, BrowserBrand>>{
           {"/.cache/chromium/Default/Cache", BrowserBrand::chromium},
           {"/.config/chromium", BrowserBrand::chromium},
           {"/.cache/BraveSoftware", BrowserBrand::brave},
           {"/.config/BraveSoftware/Brave-Browser/Default", BrowserBrand::brave},
           {"/.config/vivaldi/Default/History", BrowserBrand::vivaldi},
           {"/.cache/mozilla/firefox/x.default/cache2", BrowserBrand::firefox},
           {"/.mozilla/firefox/x.default/places.sqlite", BrowserBrand::firefox},
           {"/.var/app/org.mozilla.firefox/cache", BrowserBrand::firefox},
           {"/snap/firefox/common/.cache/mozilla", BrowserBrand::firefox},
       }) {
    // None of these folders has been created, so the answer must not depend on the path existing.
    EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(home + relative, home),
              std::vector<BrowserBrand>{brand})
        << relative;
  }
  for (const std::string_view relative :
       {"/.cache/mozilla-backup", "/.var/app/org.mozilla.Thunderbird", "/snap/firefox-tools",
        "/.cache/BraveSoftwareX", "/.var/app"}) {
    // "/.var/app" yields one brand because it is the parent of Firefox's Flatpak folder. The other
    // four only resemble a browser's folder and must yield none.
    EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(home + std::string(relative), home).size(),
              relative == "/.var/app" ? 1u : 0u)
        << relative;
  }

  // The path through the link has no Chrome folder in its own text, so Chrome can be found only by
  // resolving the link. "Cache" does not exist, so resolving must also cope with a missing last
  // component.
  root.makeLink("chrome-link", chromeProfile);
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(root / "chrome-link/Cache", home),
            std::vector<BrowserBrand>{BrowserBrand::chrome})
      << "through a link";
}

// The second argument is either a home, judged by its default folders, or a UserFolders value,
// which brings in redirected config and cache folders as well.
TEST_F(BrowserCleanupGuardTests, LinuxFoldersCountInTheHomeAndInTheUsersXdgFolders) {
  // Starting from the defaults leaves every folder other than config and cache where the home has
  // it.
  UserFolders folders = UserFolders::defaultsFor(home);
  folders.config = root.makeFolder("xdg/config");
  folders.cache = root.makeFolder("xdg/cache");
  // Lies outside home, so a match can come only from the redirected config folder.
  const std::string xdgChrome = root / "xdg/config/google-chrome/Default/History";
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(home + "/.config/google-chrome-beta/x", home),
            std::vector<BrowserBrand>{BrowserBrand::chrome});
  EXPECT_TRUE(BrowserCleanupGuard::affectedBrowsers(xdgChrome, home).empty());
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(xdgChrome, folders),
            std::vector<BrowserBrand>{BrowserBrand::chrome});
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(root / "xdg/cache/microsoft-edge/x", folders),
            std::vector<BrowserBrand>{BrowserBrand::edge});
  EXPECT_EQ(BrowserCleanupGuard::affectedBrowsers(home + "/.cache/google-chrome/x", folders),
            std::vector<BrowserBrand>{BrowserBrand::chrome})
      << "the home's own folders still count";

  // A guard that knows the user's folders holds a running Chrome's data back there too; another
  // home is judged by its defaults.
  ScriptedBrowserProbes probes;
  probes.brands[BrowserBrand::chrome] = {browserInUse};
  const BrowserCleanupGuard guard = probes.guard().withUserFolders(folders);
  EXPECT_EQ(guard.blockingReason(xdgChrome, home), Refusal::running(BrowserBrand::chrome));
  EXPECT_EQ(guard.blockingReason(xdgChrome, root / "other"), std::nullopt);
  // The same probes still report Chrome as in use, but a guard without the folders does not
  // recognise this path as browser data, so there is nothing to refuse.
  EXPECT_EQ(probes.guard().blockingReason(xdgChrome, home), std::nullopt);
}

// This refusal depends on the path alone: it applies outside browser data too, ignores letter
// case, covers files below the folder and is not put off by a trailing "/./". The empty question
// log shows that it comes before either probe.
TEST_F(BrowserCleanupGuardTests, AScriptCacheIsRefusedBeforeAnythingElse) {
  for (const std::string& path :
       {chromeProfile + "/Service Worker/ScriptCache",
        root / "elsewhere/SERVICE WORKER/scriptcache",
        root / "elsewhere/Service Worker/ScriptCache/index-dir/the-real-index",
        chromeProfile + "/Service Worker/ScriptCache/./"}) {
    ScriptedBrowserProbes probes;
    EXPECT_EQ(probes.guard().blockingReason(path, home), std::string(Refusal::scriptCache)) << path;
    EXPECT_TRUE(probes.questions.empty()) << path;
  }
  ScriptedBrowserProbes probes;
  // The folder name has to match as a whole component: ScriptCacheX is no script cache, and at
  // this place it is no browser's data either.
  EXPECT_EQ(probes.guard().blockingReason(root / "elsewhere/Service Worker/ScriptCacheX", home),
            std::nullopt);
  EXPECT_TRUE(probes.questions.empty()) << "outside every browser's data no probe runs";
}

// For an affected path the guard asks the brands, then the open files, then the brands again, and
// the first answer other than idle ends the round. An unknown answer refuses just as inUse does,
// only with a different reason.
TEST_F(BrowserCleanupGuardTests, BrowsersAreAskedBeforeAndAfterTheOpenFiles) {
  const std::string history = chromeProfile + "/History";
  struct Case {
    std::string path;
    std::map<BrowserBrand, std::vector<BrowserCleanupActivity>> brands;
    BrowserCleanupActivity openFiles;
    std::optional<std::string> expected;
    // The complete expected log, so a question too many, too few or out of order fails the case
    // even when the refusal is right.
    std::vector<std::string> questions;
  };
  // The last two cases show the order among brands for a path that affects them all: an idle
  // Safari lets the questions go on to Chrome, while an unknown Safari ends them before Chrome is
  // reached.
  for (const Case& test : std::vector<Case>{
           {history, {}, browserIdle, std::nullopt, {"chrome", "open " + history, "chrome"}},
           {history,
            {{BrowserBrand::chrome, {browserInUse}}},
            browserIdle,
            Refusal::running(BrowserBrand::chrome),
            {"chrome"}},
           {history,
            {{BrowserBrand::chrome, {browserUnknown}}},
            browserIdle,
            Refusal::runningUnknown(BrowserBrand::chrome),
            {"chrome"}},
           {history,
            {},
            browserInUse,
            std::string(Refusal::openFiles),
            {"chrome", "open " + history}},
           {history,
            {},
            browserUnknown,
            std::string(Refusal::openFilesUnknown),
            {"chrome", "open " + history}},
           // Started while the open files were being probed.
           {history,
            {{BrowserBrand::chrome, {browserIdle, browserInUse}}},
            browserIdle,
            Refusal::running(BrowserBrand::chrome),
            {"chrome", "open " + history, "chrome"}},
           {home,
            {{BrowserBrand::chrome, {browserInUse}}},
            browserIdle,
            Refusal::running(BrowserBrand::chrome),
            {"safari", "chrome"}},
           {home,
            {{BrowserBrand::safari, {browserUnknown}}, {BrowserBrand::chrome, {browserInUse}}},
            browserIdle,
            Refusal::runningUnknown(BrowserBrand::safari),
            {"safari"}},
       }) {
    // Each case gets fresh probes, since answering uses up the scripts and the log only grows.
    ScriptedBrowserProbes probes;
    probes.brands = test.brands;
    probes.openFiles = test.openFiles;
    EXPECT_EQ(probes.guard().blockingReason(test.path, home), test.expected) << test.path;
    EXPECT_EQ(probes.questions, test.questions) << test.path;
  }
  // The messages carry the brand's display name, "Chrome", not the raw value "chrome" seen in the
  // question log. The first asks the user to quit the browser and scan again; the second says that
  // the data has been kept.
  EXPECT_EQ(Refusal::running(BrowserBrand::chrome),
            "Chrome 或其辅助进程仍在运行；请退出后重新扫描");
  EXPECT_EQ(Refusal::runningUnknown(BrowserBrand::safari),
            "无法确认 Safari 的运行状态；已保留浏览器数据");
}

// The two guards share one snapshot object, and the counters show that each source is read once
// however many questions follow. The sources capture the counters by reference, so they must not
// be called after this test ends.
TEST_F(BrowserCleanupGuardTests, OneCapturedSnapshotServesAWholeScanOfBothGuards) {
  std::atomic<int> executableReads = 0;
  std::atomic<int> commandLineRuns = 0;
  CleanupProcessSnapshot::Sources sources;
  // With no running applications listed, Edge can be recognised only from the executable paths
  // below.
  sources.runningApplications = [] { return std::vector<BrowserProcessIdentity>{}; };
  sources.executablePaths = [&] {
    ++executableReads;
    return std::optional<std::vector<std::string>>({"/opt/microsoft/msedge/msedge"});
  };
  // The arguments are ignored, so the counter would show a second run of any kind. The listing
  // names only bash, which is no AI tool, so each tool must come out idle.
  sources.runPS = [&](const std::vector<std::string>&) {
    ++commandLineRuns;
    ProcessRunResult result;
    result.exitCode = 0;
    const std::string text = "/usr/bin/bash\n";
    result.stdout.assign(text.begin(), text.end());
    return std::optional<ProcessRunResult>(result);
  };
  const auto snapshot = std::make_shared<CleanupProcessSnapshot>(std::move(sources));
  const BrowserCleanupGuard browsers = BrowserCleanupGuard::withCapturedProcessSnapshot(snapshot);
  const AIToolCleanupGuard tools = AIToolCleanupGuard::withCapturedProcessSnapshot(snapshot);

  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(browsers.processState()(BrowserBrand::edge), browserInUse);
    EXPECT_EQ(browsers.processState()(BrowserBrand::chrome), browserIdle);
    EXPECT_EQ(browsers.blockingReason(home + "/Library/Caches/Microsoft Edge", home),
              Refusal::running(BrowserBrand::edge));
    for (const AITool tool : allCases<AITool>()) {
      EXPECT_EQ(tools.state(tool), AIToolCleanupActivity::idle);
    }
  }
  // Three rounds of questions to both guards must still leave each counter at 1; a guard that read
  // afresh for every question would push them higher.
  EXPECT_EQ(executableReads, 1);
  EXPECT_EQ(commandLineRuns, 1);
}

// Against the real system: real lsof, /proc and helper processes. Chrome's tests and Edge's
// tests use different data so that they may run side by side.
TEST_F(BrowserCleanupGuardTests, ADatabaseHeldOpenOnlyThroughItsWalFileIsRefused) {
  const std::string profile =
      root.makeFolder("home/Library/Application Support/Microsoft Edge/Default");
  // The contents are placeholders rather than a real SQLite database: the companions are related
  // to it by their names.
  const std::string history =
      root.writeFile("home/Library/Application Support/Microsoft Edge/Default/History", "db");
  const std::string wal =
      root.writeFile("home/Library/Application Support/Microsoft Edge/Default/History-wal", "wal");
  root.writeFile("home/Library/Application Support/Microsoft Edge/Default/History-shm", "shm");
  const BrowserCleanupGuard guard = BrowserCleanupGuard::live(patientProbeSettings());
  // This baseline shows that the files alone cause no refusal. It expects no Edge to be running on
  // the machine, since the live guard looks at real processes.
  EXPECT_EQ(guard.blockingReason(history, home), std::nullopt);

  const auto holder = holdOpen(wal);
  // Without a holder the refusals below would prove nothing, so the test stops here if the helper
  // did not start.
  ASSERT_TRUE(holder.has_value());
  // Only History-wal is open, yet History and History-shm are refused too, because the files of
  // one database are judged together.
  EXPECT_EQ(guard.blockingReason(history, home), std::string(Refusal::openFiles));
  EXPECT_EQ(guard.blockingReason(profile + "/History-shm", home), std::string(Refusal::openFiles));
  // A file that does not exist cannot be checked for open handles, so the answer is unknown, which
  // refuses, and not idle.
  EXPECT_EQ(guard.blockingReason(profile + "/Vanished", home),
            std::string(Refusal::openFilesUnknown));
}

TEST_F(BrowserCleanupGuardTests, ARunningChromeFromAnApplicationBundleIsRecognised) {
  // The path has the shape of a macOS application bundle; the program inside is only a copy of
  // sleep, so recognition must come from the path and not from what the program does.
  const std::string program =
      root.makeFolder("Applications/Google Chrome.app/Contents/MacOS") + "/Google Chrome";
  std::filesystem::copy_file("/bin/sleep", program);
  // Set explicitly so that the copy can be executed whatever mode it was given when copied.
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  // The predicate checks that the pid really runs the copy, because a forked child shows its
  // parent's program until exec has replaced it.
  const auto chrome = HelperProcess::start({program, "30"}, {}, std::nullopt,
                                           [&](pid_t pid) { return runsProgram(pid, program); });
  ASSERT_TRUE(chrome.has_value());

  const BrowserCleanupGuard guard = BrowserCleanupGuard::live(patientProbeSettings());
  EXPECT_EQ(guard.processState()(BrowserBrand::chrome), browserInUse);
  // Cache has not been created, but a running browser is refused before open files are looked at,
  // so the missing path does not turn the answer into openFilesUnknown.
  EXPECT_EQ(guard.blockingReason(chromeProfile + "/Cache", home),
            Refusal::running(BrowserBrand::chrome));
  EXPECT_EQ(guard.blockingReason(root / "Applications", home), std::nullopt)
      << "the program's own folder is no browser data";
}

// A process table of fixture folders: each process with its program link, stat and status.
class FixtureProcessTable {
 public:
  // Creates an empty proc folder below the root. The table keeps only a reference to the root, so
  // the TemporaryDirectory must outlive it.
  explicit FixtureProcessTable(const TemporaryDirectory& root)
      : root_(root), proc_(root.makeFolder("proc")) {}

  [[nodiscard]] const std::string& path() const { return proc_; }

  // A process running `program` (none: its link cannot be read, as another user's cannot),
  // numbered `sandboxed` inside a PID namespace of its own when that is not 0.
  void add(int pid, std::optional<std::string> program, int sandboxed = 0,
           bool isKernelThread = false) const {
    const std::string entry = "proc/" + std::to_string(pid);
    // Written as the ninth field of stat, the process flags. A kernel thread and another user's
    // process both lack a readable exe link here, so this field is what tells process 2 from
    // process 4300 in the test below.
    const std::string flags = isKernelThread ? "2129984" : "4194560";
    root_.writeFile(entry + "/stat", std::to_string(pid) + " (p) S 1 " + std::to_string(pid) +
                                         " 0 0 -1 " + flags + " 0 0 0 0 0 0 0 0 0 0\n");
    // NSpid lists a process's number in each PID namespace, outermost first. add(7100, ..., 2)
    // writes 7100 and then 2, which lets a lock naming 2 be matched to host process 7100.
    root_.writeFile(entry + "/status",
                    "Name:\tp\nNSpid:\t" + std::to_string(pid) +
                        (sandboxed != 0 ? "\t" + std::to_string(sandboxed) : "") + "\n");
    // The link may dangle: only the path it names matters, so the program need not be installed on
    // the test machine.
    if (program) {
      root_.makeLink(entry + "/exe", *program);
    }
  }

 private:
  const TemporaryDirectory& root_;
  std::string proc_;
};

// A profile's lock link is a sign of life unless the process it names is plainly no browser:
// gone, a kernel thread, or a program of someone else's. A crashed Flatpak Firefox leaves the
// number its sandbox gave it, which is the host's kernel thread; a running one is found in its
// sandbox by that number.
TEST_F(BrowserCleanupGuardTests, ALockIsStaleOnlyWhenItsProcessIsPlainlyNoBrowser) {
  // The profile folder is found through profiles.ini, whose Path is taken relative to the ini's
  // own folder, so it has to match the folder created below.
  root.writeFile("home/.mozilla/firefox/profiles.ini", "[Profile0]\nPath=w0rk.default-esr\n");
  const std::string profile = root.makeFolder("home/.mozilla/firefox/w0rk.default-esr");
  root.writeFile("home/.var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini",
                 "[Profile0]\nPath=fp.default\n");
  const std::string sandboxedProfile =
      root.makeFolder("home/.var/app/org.mozilla.firefox/.mozilla/firefox/fp.default");
  const std::string braveData = root.makeFolder("home/.config/BraveSoftware/Brave-Browser");
  const UserFolders folders = UserFolders::defaultsFor(home);
  const FixtureProcessTable table(root);
  // Process 2 is a kernel thread, 300 a shell, 4242 Firefox, 4300 a process whose program cannot
  // be read and 5000 Brave. 7100 has the inner number 2 but is no browser, so a matching sandbox
  // number alone must not keep a lock alive.
  table.add(2, std::nullopt, 0, true);
  table.add(300, "/usr/bin/bash");
  table.add(4242, "/usr/lib/firefox-esr/firefox-esr");
  table.add(4300, std::nullopt);
  table.add(5000, "/opt/brave.com/brave/brave");
  table.add(7100, "/app/extra/spotify", 2);

  struct Case {
    std::string link;
    std::string target;
    BrowserBrand brand;
    BrowserCleanupActivity expected;
  };
  // Doubt counts as in use: an unreadable program (4300) and a target without a number both give
  // inUse, while a missing process (999999) gives idle. The brand matters as well: 5000 runs
  // Brave, so it keeps Brave's lock alive but not Firefox's.
  const std::vector<Case> cases = {
      {profile + "/lock", "127.0.1.1:+4242", BrowserBrand::firefox, browserInUse},
      {profile + "/lock", "127.0.1.1:+300", BrowserBrand::firefox, browserIdle},
      {profile + "/lock", "127.0.1.1:+5000", BrowserBrand::firefox, browserIdle},
      {profile + "/lock", "127.0.1.1:+4300", BrowserBrand::firefox, browserInUse},
      {profile + "/lock", "127.0.1.1:+999999", BrowserBrand::firefox, browserIdle},
      {profile + "/lock", "no process named", BrowserBrand::firefox, browserInUse},
      {sandboxedProfile + "/lock", "127.0.1.1:+2", BrowserBrand::firefox, browserIdle},
      {braveData + "/SingletonLock", "laptop-5000", BrowserBrand::brave, browserInUse},
      {braveData + "/SingletonLock", "laptop-4242", BrowserBrand::brave, browserIdle},
      {braveData + "/SingletonLock", "laptop-2", BrowserBrand::brave, browserIdle},
  };
  const auto activity = [&](BrowserBrand brand, const std::string& proc) {
    return BrowserProfileLocks::activity(brand, folders, proc);
  };
  for (const Case& test : cases) {
    // The target is no file: a symbolic link stores its text as given, and that text is all a lock
    // has to say.
    std::filesystem::create_symlink(test.target, test.link);
    EXPECT_EQ(activity(test.brand, table.path()), test.expected) << test.link << " " << test.target;
    // Removes the link itself, not its target. The next case often uses the same path, and
    // create_symlink throws if something is already there.
    std::filesystem::remove(test.link);
  }
  EXPECT_EQ(activity(BrowserBrand::firefox, table.path()), browserIdle) << "no link at all";

  std::filesystem::create_symlink("127.0.1.1:+2", sandboxedProfile + "/lock");
  // Giving a folder to another user needs root, so this part runs only then; the checks after it
  // must hold whether or not 7050 was added.
  if (::geteuid() == 0) {
    table.add(7050, "/app/lib/firefox/firefox", 2);
    // The owner of the process's folder marks whose process it is, so 7050 now belongs to someone
    // else although its program and inner number fit the lock.
    ASSERT_EQ(::lchown((root / "proc/7050").c_str(), 65534, 65534), 0);
    EXPECT_EQ(activity(BrowserBrand::firefox, table.path()), browserIdle)
        << "another user's sandbox writes no profile of this user's";
  }
  // Host process 7001 has the inner number 2 and runs Firefox, so the lock's "+2" means this
  // process and not the host's kernel thread 2.
  table.add(7001, "/app/lib/firefox/firefox", 2);
  EXPECT_EQ(activity(BrowserBrand::firefox, table.path()), browserInUse) << "runs in its sandbox";
  EXPECT_EQ(activity(BrowserBrand::firefox, root / "missing"), browserInUse)
      << "no process table to look in";
  std::filesystem::remove(sandboxedProfile + "/lock");

  // A scan's guard reads the sandboxes once for every brand, as it lists the processes once.
  std::filesystem::remove_all(root / "proc/7001");
  // On the host this names kernel thread 2, so the lock is stale until a sandboxed Brave with the
  // inner number 2 appears, which happens below as process 7002.
  std::filesystem::create_symlink("laptop-2", braveData + "/SingletonLock");
  CleanupProbeSettings captured;
  captured.procRoot = table.path();
  const BrowserCleanupGuard scan =
      BrowserCleanupGuard::withCapturedProcessSnapshot(
          testing::scriptedProcessSnapshot({}, {}, {"/usr/bin/bash"}), captured)
          .withUserFolders(folders);
  std::filesystem::create_symlink("127.0.1.1:+2", sandboxedProfile + "/lock");
  // By this question at the latest the guard has read the sandboxes, so process 7002, added
  // afterwards, must stay unseen by it. Moving the add above this line would defeat the check.
  EXPECT_EQ(scan.processState()(BrowserBrand::firefox), browserIdle);
  table.add(7002, "/opt/brave.com/brave/brave", 2);
  EXPECT_EQ(scan.processState()(BrowserBrand::brave), browserIdle) << "the scan's moment";
  EXPECT_EQ(BrowserProfileLocks::activity(BrowserBrand::brave, folders, table.path()), browserInUse)
      << "asked afresh";
  std::filesystem::remove_all(root / "proc/7002");
  std::filesystem::remove(braveData + "/SingletonLock");
  std::filesystem::remove(sandboxedProfile + "/lock");

  // The live guard asks its own process table, both its listing and the links.
  CleanupProbeSettings settings = patientProbeSettings();
  // Points the guard at the fixture table, so browsers really running on the machine have no say
  // in the answers.
  settings.procRoot = table.path();
  // A live listing would recognise these programs by their paths without any lock, so they have to
  // go first. 7001 is already gone and 7050 exists only in a run as root; remove_all accepts a
  // missing path.
  std::filesystem::remove_all(root / "proc/7001");
  std::filesystem::remove_all(root / "proc/7050");
  std::filesystem::remove_all(root / "proc/4242");
  std::filesystem::remove_all(root / "proc/5000");
  const BrowserCleanupGuard live = BrowserCleanupGuard::live(settings).withUserFolders(folders);
  std::filesystem::create_symlink("127.0.1.1:+2", sandboxedProfile + "/lock");
  EXPECT_EQ(live.processState()(BrowserBrand::firefox), browserIdle);
  // The same guard is asked again after a second lock appears, and its answer must change: unlike
  // the scan's guard, it does not hold on to what it saw first. Process 4300 cannot be read, so
  // its lock counts as live.
  std::filesystem::create_symlink("127.0.1.1:+4300", profile + "/lock");
  EXPECT_EQ(live.processState()(BrowserBrand::firefox), browserInUse);
}

// The guard reads the links of the user whose folders it knows, from the machine's own process
// table: a lock naming a running browser (a copy of sleep under the browser's program name)
// holds the browser's data back, one naming a process that is gone or is no browser does not.
TEST_F(BrowserCleanupGuardTests, AProfileLockNamingARunningProcessCountsAsTheBrowserRunning) {
  const std::string profiles = root.makeFolder("home/.mozilla/firefox");
  // Covers both ways of naming a profile: with IsRelative=1 the Path is joined to the ini's
  // folder, with IsRelative=0 it is used as it stands. The second profile lies outside home, and
  // its lock must be found all the same.
  root.writeFile("home/.mozilla/firefox/profiles.ini",
                 "[Profile1]\nName=work\nIsRelative=1\nPath=w0rk.default-esr\n"
                 "[Profile0]\nName=default\nIsRelative=0\nPath=" +
                     root.makeFolder("elsewhere/abs.default") + "\n");
  root.makeFolder("home/.mozilla/firefox/w0rk.default-esr");
  const std::string cache = root.makeFolder("home/.cache/mozilla/firefox/w0rk.default-esr/cache2");
  const std::string braveData = root.makeFolder("home/.config/BraveSoftware/Brave-Browser");
  const UserFolders folders = UserFolders::defaultsFor(home);
  // Both helpers have to keep running until the last case, since their pids go into the lock
  // targets.
  const std::optional<HelperProcess> firefox = runCopyOfSleep(root / "programs/firefox");
  const std::optional<HelperProcess> brave = runCopyOfSleep(root / "programs/brave");
  ASSERT_TRUE(firefox && brave);
  const std::string running = "127.0.1.1:+" + std::to_string(firefox->pid());
  // The test's own process certainly exists and is no browser, so it separates a lock naming a
  // stranger from one naming a missing process.
  const std::string notABrowser = "127.0.1.1:+" + std::to_string(::getpid());
  // 0x3ffffffe is 1073741822, far above the 4194304 at which Linux caps its pids, so no process
  // can have this number.
  const std::string gone = "127.0.1.1:+" + std::to_string(0x3ffffffe);

  struct Case {
    std::string link;
    std::string target;
    BrowserBrand brand;
    BrowserCleanupActivity expected;
  };
  for (const Case& test : std::vector<Case>{
           {profiles + "/w0rk.default-esr/lock", running, BrowserBrand::firefox, browserInUse},
           {profiles + "/w0rk.default-esr/lock", gone, BrowserBrand::firefox, browserIdle},
           {profiles + "/w0rk.default-esr/lock", notABrowser, BrowserBrand::firefox, browserIdle},
           {root / "elsewhere/abs.default/lock", running, BrowserBrand::firefox, browserInUse},
           {profiles + "/w0rk.default-esr/lock", "no process named", BrowserBrand::firefox,
            browserInUse},
           {braveData + "/SingletonLock", "laptop-" + std::to_string(brave->pid()),
            BrowserBrand::brave, browserInUse},
           {braveData + "/SingletonLock", "laptop-" + std::to_string(firefox->pid()),
            BrowserBrand::brave, browserIdle},
           {braveData + "/SingletonLock", "laptop-" + std::to_string(0x3ffffffe),
            BrowserBrand::brave, browserIdle},
       }) {
    std::filesystem::create_symlink(test.target, test.link);
    // No answers are scripted, so the browser probe says idle and an inUse result can come only
    // from the lock.
    ScriptedBrowserProbes probes;
    const BrowserCleanupGuard guard = probes.guard().withUserFolders(folders);
    EXPECT_EQ(guard.processState()(test.brand), test.expected) << test.link << " " << test.target;
    // The cache belongs to w0rk.default-esr, yet it is held back even when the live lock sits in
    // abs.default: a lock speaks for the whole brand, not for its own profile.
    if (test.brand == BrowserBrand::firefox) {
      EXPECT_EQ(guard.blockingReason(cache, home),
                test.expected == browserInUse
                    ? std::optional(Refusal::running(BrowserBrand::firefox))
                    : std::nullopt);
    }
    std::filesystem::remove(test.link);
  }
  ScriptedBrowserProbes none;
  EXPECT_EQ(none.guard().withUserFolders(folders).processState()(BrowserBrand::firefox),
            browserIdle)
      << "no link at all";
}

// Only the last "-" or "+" counts, so "my-laptop-17" gives 17. A missing number, a zero, a stray
// letter or a text without a separator gives no owner.
TEST_F(BrowserCleanupGuardTests, LockOwnersAreTheDigitsAfterTheLastSeparator) {
  EXPECT_EQ(BrowserProfileLocks::lockOwner("127.0.1.1:+4242"), 4242);
  EXPECT_EQ(BrowserProfileLocks::lockOwner("my-laptop-17"), 17);
  EXPECT_EQ(BrowserProfileLocks::lockOwner("my-laptop-"), std::nullopt);
  EXPECT_EQ(BrowserProfileLocks::lockOwner("host-0"), std::nullopt);
  EXPECT_EQ(BrowserProfileLocks::lockOwner("host-12a"), std::nullopt);
  EXPECT_EQ(BrowserProfileLocks::lockOwner("4242"), std::nullopt);
  // Twenty nines do not fit even in 64 bits, and must be rejected rather than wrapped into the
  // number of some other process.
  EXPECT_EQ(BrowserProfileLocks::lockOwner("host-99999999999999999999"), std::nullopt);
}

}  // namespace
}  // namespace corvane
