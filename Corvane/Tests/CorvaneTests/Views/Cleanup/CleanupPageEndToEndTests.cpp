// The main road of the cleanup page over a fixture machine: the page's model drives the real
// cleanup service with the real junk scanner and the freedesktop Trash of a fixture home; it
// scans, selects the low-risk items, confirms, and finds what it moved in the Trash, restorable
// from its info file, with the done summary's figures matching what happened. A page scan is
// followed by the assistant's review, asked of a chat-completions server on loopback.
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <CleanupKit/Junk/JunkScanFunction.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <CleanupTestSupport/QuietScanEnvironment.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ShiftedWallClock.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AIReview/CleanupAIScan.hpp"
#include "Views/Cleanup/CleanupPageModel.hpp"

namespace corvane {
namespace {

using Content = CleanupPageModel::Content;

std::string readFile(const std::string& path) {
  std::ifstream stream(path);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// The variables `scripts/run-fixture.sh --prepare-only` prints for a fixture in `folder` (with the
// script's `flags` before it), run with a umask that lets the group write, as many desktops set
// it; nothing when the script fails.
std::optional<std::map<std::string, std::string>> preparedFixture(const std::string& folder,
                                                                  const QStringList& flags = {}) {
  QProcess script;
  script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  script.start(QStringLiteral("/bin/bash"),
               QStringList{QStringLiteral("-c"),
                           QStringLiteral("umask 002 && exec \"$0\" --prepare-only \"$@\""),
                           QStringLiteral(CORVANE_SOURCE_DIR "/../scripts/run-fixture.sh")}
                   << flags << QString::fromStdString(folder));
  if (!script.waitForFinished(60'000) || script.exitStatus() != QProcess::NormalExit ||
      script.exitCode() != 0) {
    return std::nullopt;
  }
  std::map<std::string, std::string> variables;
  std::istringstream lines(script.readAllStandardOutput().toStdString());
  for (std::string line; std::getline(lines, line);) {
    if (const std::size_t equals = line.find('=');
        equals != std::string::npos && line.find(' ') > equals) {
      variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return variables;
}

// Environment variables set for one test and restored after it; each test runs in its own
// process under CTest.
class ScopedVariables {
 public:
  explicit ScopedVariables(const std::map<std::string, std::string>& variables) {
    for (const auto& [name, value] : variables) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ScopedVariables(const ScopedVariables&) = delete;
  ScopedVariables& operator=(const ScopedVariables&) = delete;
  ~ScopedVariables() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class CleanupPageEndToEndTests : public ::testing::Test {
 protected:
  CleanupPageEndToEndTests() {
    for (const char* folder :
         {"home/Library/Caches", "home/Library/Logs", "home/.local/share/Trash/files",
          "home/.local/share/Trash/info", "system/tmp", "system/var/tmp", "system/var/log",
          "system/var/folders/T"}) {
      root.makeFolder(folder);
    }
    context =
        PlatformContext::forHome(root / "home", root / "system", root / "system/var/folders/T");
  }

  // The scanner over the fixture: nothing is running, no Homebrew, no tools or applications.
  JunkScanner::Environment environment() {
    JunkScanner::Environment environment = JunkScanner::Environment::defaults(context);
    environment.brewExecutables = {};
    environment.captureProcessSnapshot = [] { return testing::scriptedProcessSnapshot(); };
    testing::withoutInventories(environment);
    return environment;
  }

  // A folder of `bytes` in one file.
  std::string dataFolder(const std::string& relative, std::size_t bytes) {
    const std::string folder = Path::appendingComponent(context.homeDirectory, relative);
    EXPECT_TRUE(FileSystem::createDirectories(folder, 0755).hasValue());
    EXPECT_TRUE(
        FileSystem::writeAtomically(folder + "/data.bin", std::string(bytes, 'x')).hasValue());
    return folder;
  }

  // The service over `machine` with the scanner's own defaults (running processes, installed
  // applications and tools, Homebrew looked up as on a real run), its wall clock two days ahead:
  // the fixture's temporary files have been quiet for a day, as a real machine's leftovers have.
  std::unique_ptr<CleanupService> serviceWithScannerDefaults(PlatformContext machine) {
    machine.clock = std::make_shared<ShiftedWallClock>(std::chrono::hours(48));
    return std::make_unique<CleanupService>(junkScanFunction(std::make_shared<JunkScanner>(
                                                JunkScanner::Environment::defaults(machine))),
                                            machine, queue, center);
  }

  bool pumpUntil(const std::function<bool()>& condition) {
    return testing::eventually(
        [&] {
          queue.drain();
          return condition();
        },
        std::chrono::seconds(120));
  }

  testing::TemporaryDirectory root;
  std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  PlatformContext context;
  MainQueue queue{clock};
  NotificationCenter center;
};

TEST_F(CleanupPageEndToEndTests, ScanSelectLowRiskConfirmAndFindTheItemsRestorableInTheTrash) {
  const std::string cache = dataFolder("Library/Caches/com.example.Viewer", 65536);
  const std::string log = dataFolder("Library/Logs/ExampleTool", 8192);
  const std::string old = dataFolder(".local/share/Trash/files/old-notes", 4096);
  CleanupService service(junkScanFunction(std::make_shared<JunkScanner>(environment())), context,
                         queue, center);
  CleanupPageModel page(service, context);

  page.runScan();
  ASSERT_TRUE(pumpUntil([&] { return page.content() == Content::Preview; }));
  ASSERT_GE(page.foundCount(), 2);

  page.selectLowRisk();
  ASSERT_GT(page.selectedCount(), 0);
  const CleanupConfirmationValue sheet = page.confirmation();
  const QStringList moving = sheet.revocablePaths;
  EXPECT_TRUE(moving.contains(QString::fromStdString(cache))) << moving.join(", ").toStdString();
  EXPECT_FALSE(sheet.permanentPaths.contains(QString::fromStdString(old)))
      << "low-risk selection never empties the Trash";

  page.requestConfirmation();
  ASSERT_TRUE(page.confirmTrash());
  page.confirmCleanup();
  ASSERT_TRUE(pumpUntil([&] { return page.content() == Content::Done; }));

  const CleanupDoneSummaryValue summary = page.doneSummary();
  EXPECT_EQ(summary.titleKey, "cleanup.done.title");
  EXPECT_EQ(summary.failureCount, 0);
  EXPECT_EQ(summary.succeeded, moving.size());
  EXPECT_EQ(summary.summaryKey, "cleanup.done.compact_moved");

  // Every moved location now lies in the Trash with an info file naming where it came from.
  const std::string trash = context.userTrashFolder();
  for (const QString& moved : moving) {
    const std::string original = moved.toStdString();
    EXPECT_FALSE(std::filesystem::exists(original)) << original;
    const std::string name = Path::lastComponent(original);
    EXPECT_TRUE(std::filesystem::exists(Path::appendingComponent(trash, name))) << name;
    const std::string info =
        readFile(Path::deletingLastComponent(trash) + "/info/" + name + ".trashinfo");
    EXPECT_NE(info.find("Path="), std::string::npos) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(old)) << "the Trash's own item was not selected";

  page.finishSummary();
  EXPECT_TRUE(page.content() == Content::Preview || page.content() == Content::Idle);
}

// The review after a page scan goes through the real client to a local chat server that first
// answers only a thinking placeholder: the retry's answer becomes the preview's narrative, which
// the page shows and the scan dump holds.
TEST_F(CleanupPageEndToEndTests, APageScanIsFollowedByTheAssistantsReviewInThePageAndTheDump) {
  dataFolder("Library/Caches/com.example.Viewer", 65536);
  dataFolder("Library/Logs/ExampleTool", 8192);
  const std::string advice =
      "Caches under ~/Library/Caches look safe to tick first; keep the logs.";
  std::mutex lock;
  std::vector<nlohmann::json> bodies;
  testing::LoopbackHttpServer server;
  server.server().Post(
      "/v1/chat/completions", [&](const httplib::Request& request, httplib::Response& reply) {
        std::size_t count = 0;
        {
          std::lock_guard guard(lock);
          bodies.push_back(nlohmann::json::parse(request.body));
          count = bodies.size();
        }
        const std::string content = count == 1 ? "（已思考完毕，见下方可展开的过程）" : advice;
        const nlohmann::json body = {{"choices", {{{"message", {{"content", content}}}}}}};
        reply.set_content(body.dump(), "application/json");
      });
  server.start();

  AISettings settings;
  settings.mode = AISettings::Mode::localOnly;
  settings.localEndpoint = server.url("/v1");
  settings.localModel = "tiny";
  const CleanupAIScan::Environment assistant{
      .mainQueue = &queue,
      .loadSettings = [settings] { return settings; },
      .chat =
          [](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
             CancellationToken token) {
            AIClient::chat(std::move(request), std::move(completion), std::move(token));
          }};
  CleanupService service(junkScanFunction(std::make_shared<JunkScanner>(environment())), context,
                         queue, center);
  CleanupPageModel page(service, context);
  page.setAIConfigured([assistant] { return CleanupAIScan::isConfigured(assistant); });
  page.setReviewAfterScan([this, &service, assistant](bool useAI) {
    queue.post([&service, assistant, useAI] {
      CleanupAIScan::enrichIfNeeded(service, useAI, {}, assistant);
    });
  });

  page.runScan();
  ASSERT_TRUE(pumpUntil([&] {
    return page.content() == Content::Preview && !page.isAIEnriching() &&
           !page.aiNarrative().isEmpty();
  }));
  EXPECT_EQ(page.aiNarrative().toStdString(), advice);
  EXPECT_TRUE(page.lastAIError().isEmpty());
  {
    std::lock_guard guard(lock);
    ASSERT_EQ(bodies.size(), 2U);
    EXPECT_EQ(bodies[0]["model"], "tiny");
    EXPECT_NE(bodies[1].dump().find("write 3–5 short bullets"), std::string::npos);
  }
  const std::string dump = readFile(CleanupScanStore(context).textURL());
  EXPECT_NE(dump.find(advice), std::string::npos) << dump;
  server.stop();
}

// With the scanner's own defaults (running processes, installed applications and tools, Homebrew
// looked up as on a real run), a context whose home, data folder, temporary folder and system root
// lie in a fixture offers only what lies in the fixture, every category of it.
TEST_F(CleanupPageEndToEndTests, AScanOfAFixtureMachineOffersOnlyWhatLiesInTheFixture) {
  context.dataHome = root.makeFolder("data");
  dataFolder("Library/Caches/com.example.Viewer", 65536);
  dataFolder("Library/Logs/ExampleTool", 8192);
  dataFolder("Downloads", 0);
  ASSERT_TRUE(
      FileSystem::writeAtomically(root / "home/Downloads/ExampleSetup.dmg", std::string(65536, 'x'))
          .hasValue());
  root.makeFolder("data/Trash/info");
  ASSERT_TRUE(FileSystem::createDirectories(root / "data/Trash/files/old-notes", 0755).hasValue());
  ASSERT_TRUE(FileSystem::writeAtomically(root / "system/var/log/example-daemon.log",
                                          std::string(8192, 'x'))
                  .hasValue());
  ASSERT_TRUE(FileSystem::writeAtomically(root / "system/var/folders/T/leftover.part", "partial")
                  .hasValue());
  const std::unique_ptr<CleanupService> service = serviceWithScannerDefaults(context);
  CleanupPageModel page(*service, context);

  page.runScan();
  ASSERT_TRUE(pumpUntil([&] { return page.content() == Content::Preview; }));
  std::set<CleanupCategory> categories;
  for (const CleanableItem& item : service->allItems()) {
    categories.insert(item.category);
    for (const std::string& path : service->previewPaths(item)) {
      EXPECT_TRUE(Path::isEqualOrUnder(path, root.path())) << path;
    }
  }
  EXPECT_EQ(categories,
            (std::set<CleanupCategory>{CleanupCategory::userCache, CleanupCategory::userLogs,
                                       CleanupCategory::trash, CleanupCategory::installerPackages,
                                       CleanupCategory::systemLogs, CleanupCategory::temp}));
}

// The by-hand road: the machine `scripts/run-fixture.sh` prepares, under the environment it
// prints, is scanned as the application scans, everything selectable is cleaned, and every item
// ends in the fixture's Trash or, when it was in the Trash already, is gone with its info file.
TEST_F(CleanupPageEndToEndTests, TheFixtureScriptsMachineCanBeCleanedByHand) {
  const std::string folder = root / "fixture";
  const std::optional<std::map<std::string, std::string>> variables = preparedFixture(folder);
  ASSERT_TRUE(variables) << "the fixture script failed";
  ASSERT_TRUE(variables->contains("HOME") && variables->contains("XDG_DATA_HOME") &&
              variables->contains("CORVANE_SYSTEM_ROOT"));
  EXPECT_TRUE(preparedFixture(folder)) << "a fixture made before is used again";
  const ScopedVariables machine(*variables);
  const PlatformContext fixture = PlatformContext::fromEnvironment();
  ASSERT_EQ(fixture.homeDirectory, folder + "/home");
  const std::string trash = fixture.userTrashFolder();
  const std::string trashInfo = Path::deletingLastComponent(trash) + "/info/";
  ASSERT_EQ(trash, folder + "/data/Trash/files");

  const std::unique_ptr<CleanupService> service = serviceWithScannerDefaults(fixture);
  CleanupPageModel page(*service, fixture);
  page.runScan();
  ASSERT_TRUE(pumpUntil([&] { return page.content() == Content::Preview; }));
  EXPECT_FALSE(page.hasPartialGroup());
  std::set<CleanupCategory> categories;
  for (const CleanableItem& item : service->allItems()) {
    categories.insert(item.category);
  }
  EXPECT_EQ(categories,
            (std::set<CleanupCategory>{CleanupCategory::userCache, CleanupCategory::userLogs,
                                       CleanupCategory::trash, CleanupCategory::installerPackages,
                                       CleanupCategory::systemLogs, CleanupCategory::temp,
                                       CleanupCategory::node}));

  page.selectAll();
  const CleanupConfirmationValue sheet = page.confirmation();
  const QStringList moving = sheet.revocablePaths;
  const QStringList removing = sheet.permanentPaths;
  EXPECT_EQ(removing, (QStringList{QString::fromStdString(trash + "/draft-report.odt"),
                                   QString::fromStdString(trash + "/old-notes.txt")}));
  page.requestConfirmation();
  page.confirmCleanup();
  ASSERT_TRUE(pumpUntil([&] { return page.content() == Content::Done; }));
  const CleanupDoneSummaryValue summary = page.doneSummary();
  EXPECT_EQ(summary.failureCount, 0) << summary.errorsText.toStdString();

  for (const QString& path : moving) {
    const std::string name = Path::lastComponent(path.toStdString());
    EXPECT_FALSE(std::filesystem::exists(path.toStdString())) << name;
    EXPECT_TRUE(std::filesystem::exists(trash + "/" + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(trashInfo + name + ".trashinfo")) << name;
  }
  for (const char* name : {"draft-report.odt", "old-notes.txt"}) {
    EXPECT_FALSE(std::filesystem::exists(trash + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(trashInfo + name + ".trashinfo")) << name;
  }
}

// The Linux desktop the script prepares with --linux: its caches, browser profile, logs, package
// caches and packages are found in the XDG folders and the localized Downloads folder, and the
// stores the scan must leave alone never are.
TEST_F(CleanupPageEndToEndTests, TheFixtureScriptsLinuxMachineOffersItsJunkAndNothingElse) {
  const std::string folder = root / "fixture";
  const std::optional<std::map<std::string, std::string>> variables =
      preparedFixture(folder, {QStringLiteral("--linux")});
  ASSERT_TRUE(variables) << "the fixture script failed";
  const ScopedVariables machine(*variables);
  const PlatformContext fixture = PlatformContext::fromEnvironment();
  ASSERT_EQ(fixture.downloadsDirectory, folder + "/home/Téléchargements");

  const std::unique_ptr<CleanupService> service = serviceWithScannerDefaults(fixture);
  CleanupPageModel page(*service, fixture);
  page.runScan();
  ASSERT_TRUE(pumpUntil([&] { return page.content() == Content::Preview; }));
  std::map<CleanupCategory, std::set<std::string>> found;
  for (const CleanableItem& item : service->allItems()) {
    found[item.category].insert(Path::lastComponent(item.path));
  }
  const auto names = [](std::initializer_list<const char*> list) {
    return std::set<std::string>(list.begin(), list.end());
  };
  // Flatpak's and Snap's caches sit beside their settings; Firefox's, Chromium's and Brave's are
  // the browser step's, and Corvane's own never offered.
  EXPECT_EQ(found[CleanupCategory::userCache],
            names({"thumbnails", "JetBrains", "go-build", "pip", "cache", ".cache"}));
  std::set<std::string> sandboxed;
  for (const CleanableItem& item : service->allItems()) {
    if (item.category == CleanupCategory::userCache &&
        Path::lastComponent(item.path).ends_with("cache")) {
      sandboxed.insert(item.path.substr(fixture.homeDirectory.size()) + " " +
                       item.appName.value_or(""));
    }
  }
  EXPECT_EQ(sandboxed, names({"/.var/app/org.example.Maps/cache Example Maps",
                              "/snap/example-player/common/.cache Example Player",
                              "/snap/example-player/12/.cache Example Player"}));
  EXPECT_EQ(found[CleanupCategory::browsers],
            names({"Cache", "Code Cache", "History", "cache2", "startupCache"}));
  EXPECT_EQ(found[CleanupCategory::orphans], names({"org.example.Gone", "old-tool"}));
  EXPECT_EQ(found[CleanupCategory::userLogs], names({"Xorg.0.log"}));
  EXPECT_EQ(found[CleanupCategory::node], names({".npm", "store"}));
  EXPECT_EQ(
      found[CleanupCategory::installerPackages],
      names({"example-tool_1.0_amd64.deb", "example-tool-1.0.x86_64.rpm", "Example.flatpak"}));
  EXPECT_EQ(found[CleanupCategory::trash], names({"old-notes.txt", "draft-report.odt"}));
  for (const auto& [category, items] : found) {
    for (const char* never :
         {"huggingface", "tracker3", "keyring-EXAMPLE", "Cookies", "Example.AppImage",
          "example-agent", "agent.sock", "journal", "system.journal", "Corvane", "mozilla",
          "places.sqlite", "config", ".config", "org.example.Maps", "example-player",
          "org.mozilla.firefox"}) {
      EXPECT_FALSE(items.contains(never)) << never << " in " << rawValue(category);
    }
  }
}

}  // namespace
}  // namespace corvane
