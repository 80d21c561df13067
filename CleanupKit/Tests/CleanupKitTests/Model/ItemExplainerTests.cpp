/*
 * Checks how an item's name, path and category become a pattern kind, and how that leads to a
 * title, two explanatory texts and a risk. The first matching rule wins, so several rows exist for
 * the order of the rules more than for the rules themselves. The inputs are plain strings judged
 * against one fixed Linux home. Titles use the app name if there is one and otherwise a shortened
 * bundle name, which has its own test.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Model/ItemExplainer.hpp>

namespace corvane {
namespace {

using Kind = CleanupItemPatternKind;
using enum CleanupCategory;

// The freedesktop Trash of this home is /home/u/.local/share/Trash/files.
const PlatformContext& linuxHome() {
  // Built once on first use and kept for the rest of the run, so the returned reference stays
  // valid.
  static const PlatformContext context = PlatformContext::forHome("/home/u");
  return context;
}

struct ExplainCase {
  std::string name;
  std::string path;
  CleanupCategory category;
  // When set, it replaces the shortened bundle name in titles that carry one: com.google.Chrome
  // gives Chrome without it and Google Chrome with it.
  std::optional<std::string> appName;
  // Checked apart from the title, since trash, secrets and categoryDefault rows all show the bare
  // name, which would not tell these kinds apart.
  Kind kind;
  std::string title;
};

// Every rule at least once, and the overlaps that decide the order.
TEST(ItemExplainerTests, TheFirstMatchingRuleDecidesKindAndTitle) {
  // The paths are macOS ones although the home is a Linux one. /Users/u/.Trash still counts as
  // trash without belonging to this home, so that folder is recognized by its text.
  const std::string caches = "/Users/u/Library/Caches/";
  // Moving a rule changes results where two of them match. DerivedData is temp under the temp
  // category but derivedData under xcode, and downloads below Homebrew is homebrew even with
  // category node. Below .ollama the rest of the path decides: models/blobs is localModel, logs is
  // aiCacheOrLog. Dot segments are resolved for the Trash test, so files/./dir/../a counts as
  // files/a. The upper-case ending of m.GGUF shows that letter case does not matter there.
  const std::vector<ExplainCase> cases = {
      // A temporary item is temporary whatever it is called.
      {"DerivedData", "/tmp/DerivedData", temp, {}, Kind::temp, "临时 · DerivedData"},
      {"com.apple.x", "/tmp/com.apple.x", temp, "Tool", Kind::temp, "临时 · Tool"},
      {"DerivedData",
       "/Users/u/Library/Developer/Xcode/DerivedData",
       xcode,
       {},
       Kind::derivedData,
       "Xcode DerivedData"},
      {"Caches",
       "/Users/u/Library/Developer/CoreSimulator/Caches",
       xcode,
       {},
       Kind::coreSimulator,
       "iOS 模拟器缓存"},
      {"downloads", caches + "Homebrew/downloads", node, {}, Kind::homebrew, "Homebrew 下载缓存"},
      {"cache", "/opt/x/cache", brew, {}, Kind::homebrew, "Homebrew 下载缓存"},
      {"blobs", "/Users/u/.ollama/models/blobs", aiApps, {}, Kind::localModel, "本地模型文件"},
      {"m.GGUF", "/Users/u/Downloads/m.GGUF", largeAppData, {}, Kind::localModel, "本地模型文件"},
      {"ManagedModels",
       "/Users/u/Library/Application Support/Talvoro/ManagedModels",
       userCache,
       {},
       Kind::localModel,
       "本地模型文件"},
      {"logs", "/Users/u/.ollama/logs", aiApps, {}, Kind::aiCacheOrLog, "本地 AI · logs"},
      {"server.log",
       "/Users/u/Library/Logs/Jan/server.log",
       aiApps,
       {},
       Kind::aiCacheOrLog,
       "本地 AI · server.log"},
      {"chats",
       "/Users/u/.lmstudio/conversation-history/chats",
       userCache,
       {},
       Kind::aiHistory,
       "chats"},
      // Wallpaper comes before the "com.apple." rule.
      {"aerials",
       "/Users/u/Library/Application Support/com.apple.wallpaper/aerials",
       wallpaper,
       {},
       Kind::wallpaper,
       "动态壁纸缓存"},
      {"com.netease.mumu.nemux",
       caches + "com.netease.mumu.nemux",
       userCache,
       {},
       Kind::mumuSimulator,
       "MuMu 模拟器数据"},
      {"disk",
       "/Users/u/.colima/_lima/colima/disk",
       userCache,
       {},
       Kind::colimaVM,
       "Colima 虚拟机磁盘"},
      {"com.docker.docker",
       caches + "com.docker.docker",
       userCache,
       {},
       Kind::docker,
       "Docker · docker"},
      {"vms", "/Users/u/Library/Group Containers/x/vms", docker, {}, Kind::docker, "Docker · vms"},
      // "bun" is a plain substring test, so a bundler counts as a dependency cache.
      {"com.example.bundler",
       caches + "com.example.bundler",
       userCache,
       {},
       Kind::devDependencyCache,
       "开发依赖缓存"},
      {"_cacache", "/Users/u/.npm/_cacache", node, {}, Kind::npmCache, "npm 包缓存"},
      {"report.pdf", "/Users/u/.Trash/report.pdf", trash, {}, Kind::trash, "report.pdf"},
      {"report.pdf",
       "/home/u/.local/share/Trash/files/report.pdf",
       trash,
       {},
       Kind::trash,
       "report.pdf"},
      {"a", "/home/u/.local/share/Trash/files/./dir/../a", trash, {}, Kind::trash, "a"},
      // A scanner's own item in the Trash still meets the earlier rules first.
      {"npm-debug.log",
       "/home/u/.local/share/Trash/files/npm-debug.log",
       trash,
       {},
       Kind::npmCache,
       "npm 包缓存"},
      // The Trash folder itself, its info sibling and another letter case are not in the Trash.
      {"files", "/home/u/.local/share/Trash/files", trash, {}, Kind::categoryDefault, "files"},
      {"info", "/home/u/.local/share/Trash/info", trash, {}, Kind::categoryDefault, "info"},
      {"a", "/home/u/.local/share/trash/files/a", trash, {}, Kind::categoryDefault, "a"},
      // The "com.apple." rule comes before the browser rule.
      {"com.apple.Safari",
       caches + "com.apple.Safari",
       userCache,
       {},
       Kind::appleSystemCache,
       "系统相关 · Safari"},
      {"Keychains", "/Users/u/Library/Keychains", userCache, {}, Kind::secrets, "Keychains"},
      {"com.google.Chrome",
       caches + "com.google.Chrome",
       userCache,
       {},
       Kind::browser,
       "浏览器 · Chrome"},
      {"com.google.Chrome", caches + "com.google.Chrome", userCache, "Google Chrome", Kind::browser,
       "浏览器 · Google Chrome"},
      // "edge" inside "knowledge".
      {"knowledge", caches + "knowledge", userCache, {}, Kind::browser, "浏览器 · knowledge"},
      {"com.tinyspeck.slackmacgap",
       caches + "com.tinyspeck.slackmacgap",
       userCache,
       {},
       Kind::chatApp,
       "聊天应用 · slackmacgap"},
      {"GeoServices",
       caches + "GeoServices",
       userCache,
       {},
       Kind::devOrSystemTool,
       "开发/系统 · GeoServices"},
      {"colima", caches + "colima", userCache, {}, Kind::devOrSystemTool, "开发/系统 · colima"},
      {"install.log", "/Library/Logs/install.log", systemLogs, {}, Kind::log, "日志 · install.log"},
      {"Notes", "/Users/u/Library/Logs/Notes", userLogs, {}, Kind::log, "日志 · Notes"},
      {"com.example.reader",
       caches + "com.example.reader",
       userCache,
       {},
       Kind::userCache,
       "缓存 · reader"},
      {"Project.mov",
       "/Users/u/Movies/Project.mov",
       largeAppData,
       {},
       Kind::categoryDefault,
       "Project.mov"},
  };
  for (const ExplainCase& c : cases) {
    // The message classifies again so that a failure prints the kind that was chosen instead, by
    // its raw name.
    EXPECT_EQ(ItemExplainer::classify(c.name, c.path, c.category, linuxHome()), c.kind)
        << c.path << " -> "
        << rawValue(ItemExplainer::classify(c.name, c.path, c.category, linuxHome()));
    // The view borrows the string held in `cases`, which outlives the call. With nullopt the title
    // has to come from the item's name.
    const auto explained = ItemExplainer::explain(
        c.name, c.path, c.category,
        c.appName ? std::optional<std::string_view>(*c.appName) : std::nullopt, linuxHome());
    EXPECT_EQ(explained.title, c.title) << c.path;
  }
}

TEST(ItemExplainerTests, KindsCarryTheirTextsAndBaseRisk) {
  using ItemExplainer::Result;
  // The app name goes into both the title and the first text. The item name alone would give
  // reader in lower case, and the path ending in x plays no part in the wording.
  EXPECT_EQ(ItemExplainer::explain("com.example.reader", "/Users/u/Library/Caches/x", userCache,
                                   "Reader", linuxHome()),
            (Result{"缓存 · Reader", "「Reader」应用的缓存文件夹（加速用）",
                    "App 会自己再生成；仍在用的工具请勿当低风险一键勾", CleanupRisk::rebuild}));
  // Nothing specific: the category's own explanation.
  EXPECT_EQ(ItemExplainer::explain("Project.mov", "/Users/u/Movies/Project.mov", largeAppData,
                                   std::nullopt, linuxHome()),
            (Result{"Project.mov", std::string(whatIsIt(largeAppData)),
                    std::string(ifCleaned(largeAppData)), CleanupRisk::caution}));
  // Keychains is passed as userCache, whose ordinary entries get rebuild as above; being
  // recognized as secrets has to turn that into skip.
  EXPECT_EQ(ItemExplainer::explain("Keychains", "/Users/u/Library/Keychains", userCache,
                                   std::nullopt, linuxHome())
                .risk,
            CleanupRisk::skip);
  EXPECT_EQ(
      ItemExplainer::explain("x.log", "/var/log/x.log", systemLogs, std::nullopt, linuxHome()).risk,
      CleanupRisk::safe);
  // There is no .Trash component here, so the path is known to be in the Trash only through the
  // home given by linuxHome().
  const Result inTrash = ItemExplainer::explain("a", "/home/u/.local/share/Trash/files/a", trash,
                                                std::nullopt, linuxHome());
  EXPECT_EQ(inTrash.what, "已在废纸篓里的文件/文件夹");
  EXPECT_EQ(inTrash.risk, CleanupRisk::caution);
}

TEST(ItemExplainerTests, HumanizeBundleKeepsTheLastPartOfReverseDomainNames) {
  struct Case {
    std::string input;
    std::string expected;
  };
  for (const auto& [input, expected] : std::vector<Case>{
           {"com.example.Notes", "Notes"},
           {"org.mozilla.firefox", "firefox"},
           {"net.x.", "x"},
           {"io.", "io"},
           {"Notes.app", "Notes.app"},
           {"Mozilla", "Mozilla"},
           {"COM.example.App", "COM.example.App"},
           {"", ""},
       }) {
    EXPECT_EQ(ItemExplainer::humanizeBundle(input), expected) << input;
  }
}

TEST(ItemExplainerTests, PatternKindRawValuesAreTheCaseNames) {
  EXPECT_EQ(fromRaw<Kind>("devDependencyCache"), Kind::devDependencyCache);
  EXPECT_FALSE(fromRaw<Kind>("DevDependencyCache").has_value());
  // Raw names must be distinct, or the reverse lookup would return another case for one of them.
  for (const Kind kind : allCases<Kind>()) {
    EXPECT_EQ(fromRaw<Kind>(rawValue(kind)), kind);
  }
  // categoryDefault is the fallback when nothing specific matches; adding a kind after it fails
  // here.
  EXPECT_EQ(allCases<Kind>().back(), Kind::categoryDefault);
}

}  // namespace
}  // namespace corvane
