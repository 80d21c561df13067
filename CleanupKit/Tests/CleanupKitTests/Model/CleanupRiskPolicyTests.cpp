/*
 * Table tests for the rules that adjust an item's base risk, decide which items a bulk clean may
 * take, and keep known names off the orphan list. Rows give name and path separately, since a
 * match in either can change the result. Pairs of near-identical rows mark where a match ends, so
 * a change to the matching shows up at its boundary.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Model/CleanupRiskPolicy.hpp>

namespace corvane {
namespace {

using enum CleanupCategory;
using enum CleanupRisk;

struct RefineCase {
  std::string name;
  std::string path;
  CleanupCategory category;
  CleanupRisk base;
  CleanupRisk expected;
};

void expectRefined(const std::vector<RefineCase>& cases) {
  for (const RefineCase& c : cases) {
    EXPECT_EQ(CleanupRiskPolicy::refine(c.name, c.path, c.category, c.base), c.expected)
        << rawValue(c.category) << " " << c.name << " at " << c.path;
  }
}

// The name matches when it is the token or starts with it followed by `-` or `.`, in either letter
// case; `lima_` and `limassol` do not. A path matches on a whole component, which may be the last
// one: /Users/u/vms/lima counts for an item named vm, /Users/u/.lima/x does not.
TEST(CleanupRiskPolicyTests, ShortTokenMatchesOnlyWholeComponentsAndNameParts) {
  const std::string caches = "/Users/u/Library/Caches/";
  expectRefined({
      {"lima", caches + "lima", userCache, safe, caution},
      {"Lima-VM", caches + "Lima-VM", userCache, safe, caution},
      {"lima.bak", caches + "lima.bak", userCache, safe, caution},
      {"x", "/Users/u/lima/x", userCache, safe, caution},
      {"vm", "/Users/u/vms/lima", userCache, safe, caution},
      // Not a whole component and not the start of the name.
      {"x", "/Users/u/.lima/x", userCache, safe, safe},
      {"x", "/Users/u/limassol/x", userCache, safe, safe},
      {"limassol", caches + "limassol", userCache, safe, safe},
      {"my-lima", caches + "my-lima", userCache, safe, safe},
      {"lima_", caches + "lima_", userCache, safe, safe},
  });
}

// `mydocker` as a name becomes caution, because a name may hold the token anywhere. As a parent
// folder it leaves x at safe, because a component must start with the token, as `dockerish` does.
TEST(CleanupRiskPolicyTests, LongTokensMatchInsideNamesAndAtComponentStarts) {
  const std::string caches = "/Users/u/Library/Caches/";
  expectRefined({
      {"com.tencent.xinWeChat", caches + "com.tencent.xinWeChat", userCache, safe, caution},
      {"Docker-Desktop", caches + "Docker-Desktop", userCache, rebuild, caution},
      {"mydocker", caches + "mydocker", userCache, safe, caution},
      {"x", caches + "dockerish/x", userCache, safe, caution},
      {"x", "/Users/u/Library/Application Support/JetBrains/x", userCache, safe, caution},
      // Inside a path component, but not at its start, a long token does not count.
      {"x", caches + "mydocker/x", userCache, safe, safe},
      {"com.example.reader", caches + "com.example.reader", userCache, safe, safe},
  });
}

// Three patterns show here. Some categories raise the risk on a match and otherwise return the
// base, as iOS DeviceSupport keeps rebuild under xcode. For temp and browsers the base is
// replaced, so caution can drop to rebuild. For node, a token lowers caution to rebuild, while pip
// stays at caution.
TEST(CleanupRiskPolicyTests, EachCategoryRefinesByItsOwnRule) {
  const std::string caches = "/Users/u/Library/Caches/";
  expectRefined({
      {"com.apple.Safari", caches + "com.apple.Safari", userCache, rebuild, caution},
      {"GeoServices", caches + "GeoServices", userCache, safe, caution},
      {"Archives", "/Users/u/Library/Developer/Xcode/Archives", xcode, rebuild, caution},
      {"x", "/Users/u/Library/Developer/Xcode/ARCHIVES", xcode, rebuild, caution},
      {"iOS DeviceSupport", "/Users/u/Library/Developer/Xcode/iOS DeviceSupport", xcode, rebuild,
       rebuild},
      // Temporary items are settled from their name and path; the base does not count.
      {"x", "/tmp/CoreSimulator/x", temp, caution, rebuild},
      {"com.apple.launchd", "/tmp/com.apple.launchd", temp, caution, rebuild},
      {"build", "/tmp/build", temp, safe, caution},
      // So are browser items.
      {"Cookies", "/b/Default/Cookies", browsers, safe, caution},
      {"History", "/b/Default/History", browsers, safe, caution},
      {"Site Data", "/b/Default/Site Data", browsers, safe, caution},
      {"Saved Passwords", "/b/Default/x", browsers, rebuild, skip},
      {"x", "/b/Default/Login Data", browsers, rebuild, skip},
      {"Cache", "/b/Default/Cache", browsers, caution, rebuild},
      {"网页缓存", "/b/x", browsers, safe, rebuild},
      {"Other", "/b/Default/Other", browsers, safe, caution},
      {"install.log", "/var/log/install.log", systemLogs, safe, safe},
      {"ollama.log", "/Users/u/Library/Logs/ollama.log", userLogs, safe, caution},
      {"thumbnails", "/Users/u/wallpapers/thumbnails", wallpaper, rebuild, rebuild},
      // The package caches only ever go down to rebuild on a token, even from caution.
      {"gradle-cache", "/Users/u/.gradle-cache", node, caution, rebuild},
      {"pip", "/Users/u/Library/Caches/pip", node, caution, caution},
      {"downloads", "/Users/u/Library/Caches/Homebrew/downloads", brew, safe, safe},
  });
  // Name and path both say cache and the base is safe, yet neither may keep these categories below
  // caution.
  for (const CleanupCategory always :
       {trash, aiApps, docker, installerPackages, largeAppData, orphans}) {
    EXPECT_EQ(CleanupRiskPolicy::refine("cache", "/x/cache", always, safe), caution)
        << rawValue(always);
  }
}

// With another base, this name and path would lead to rebuild under temp, so skip has to be
// settled before the category rules run.
TEST(CleanupRiskPolicyTests, SkipSurvivesEveryCategory) {
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    EXPECT_EQ(CleanupRiskPolicy::refine("Cache", "/tmp/CoreSimulator/Cache", category, skip), skip)
        << rawValue(category);
  }
}

TEST(CleanupRiskPolicyTests, OnlyLowRiskItemsOfBulkCategoriesAreBulkEligible) {
  // docker and aiApps are not in this list, although refine turns safe into caution for them:
  // eligibility looks at the risk stored in the item, so one marked rebuild still qualifies.
  const auto neverBulk = [](CleanupCategory category) {
    return category == trash || category == installerPackages || category == largeAppData ||
           category == orphans;
  };
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    // The full cross product brings in categories added later; a new one is expected to be
    // eligible until it is added to `neverBulk`.
    for (const CleanupRisk risk : allCases<CleanupRisk>()) {
      CleanableItem item;
      item.category = category;
      item.risk = risk;
      const bool expected = (risk == safe || risk == rebuild) && !neverBulk(category);
      EXPECT_EQ(CleanupRiskPolicy::isLowRiskBulkEligible(item), expected)
          << rawValue(category) << " " << rawValue(risk);
    }
  }
}

TEST(CleanupRiskPolicyTests, NeverOrphanNames) {
  const std::string support = "/Users/u/Library/Application Support/";
  struct Case {
    std::string name;
    std::string path;
    bool expected;
  };
  // Name and path can each decide alone: `tool` is kept off the list by its JetBrains parent, the
  // uninstall helper by its name. A longer word or a leading part breaks the match for others, so
  // steamy and my.slack may be listed.
  for (const auto& [name, path, expected] : std::vector<Case>{
           {".hidden", support + ".hidden", true},
           {"com.apple.Music", support + "com.apple.Music", true},
           {"Slack", support + "Slack", true},
           {"CallHistoryDB", support + "CallHistoryDB", true},
           {"com.docker.backend", support + "com.docker.backend", true},
           // Prefixes are plain prefix tests.
           {"com.applefan", support + "com.applefan", true},
           {"com.corvane.agent", support + "com.corvane.agent", true},
           {"zir.oruziru.rod", support + "zir.oruziru.rod", true},
           {"zir.oruziru.rod.uninstall-helper", support + "x", true},
           {"lima-vm", support + "lima-vm", true},
           {"tool", support + "JetBrains/tool", true},
           {"com.example.tool", support + "com.example.tool", false},
           {"steamy", support + "steamy", false},
           {"my.slack", support + "my.slack", false},
       }) {
    EXPECT_EQ(CleanupRiskPolicy::shouldNeverListAsOrphan(name, path), expected) << name;
  }
}

}  // namespace
}  // namespace corvane
