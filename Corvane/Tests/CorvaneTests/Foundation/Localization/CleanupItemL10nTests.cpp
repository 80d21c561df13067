// Cleanup item texts: the keys each pattern kind chooses, the display name they are filled with,
// and the rules by which a scanned item's row picks its title, explanation and effect (browser
// data, installer packages, large files, refusal codes).
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/ItemExplainer.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Localization/CleanableItemL10n.hpp"
#include "Foundation/Localization/CleanupItemL10n.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using testing::LanguageFixture;
using Kind = CleanupItemPatternKind;

// Built on the first call and then shared, so the reference stays valid for all tests. The fixed
// home makes the results independent of the machine: paths under /home/u count as the user's own,
// whoever runs the tests.
const PlatformContext& home() {
  static const PlatformContext context = PlatformContext::forHome("/home/u");
  return context;
}

// Texts that show which key was used and what filled it.
const char* const markedTable =
    "\"cleanup.item.cache\" = \"[cache %@]\";\n"
    "\"cleanup.item.cache.what\" = \"[cache.what %@]\";\n"
    "\"cleanup.item.log\" = \"[log %@]\";\n"
    "\"cleanup.item.deriveddata\" = \"[deriveddata]\";\n"
    "\"cleanup.item.temp\" = \"[temp %@]\";\n"
    "\"cleanup.large_item.folder.what\" = \"[folder %@]\";\n"
    "\"cleanup.large_item.file.what\" = \"[file %@]\";\n"
    "\"cleanup.browser.kind.cookies\" = \"Cookies\";\n"
    "\"cleanup.browser.detail.webCache\" = \"Web Cache\";\n"
    "\"cleanup.reason.inUse\" = \"[in use]\";\n"
    "\"cleanup.orphan.flatpak.what\" = \"[flatpak gone %@]\";\n"
    "\"cleanup.orphan.snap.what\" = \"[snap gone %@]\";\n";

// The keys of a kind share one stem: "npm" gives cleanup.item.npm.what and cleanup.item.npm.if,
// and the title, where there is one, is the stem itself. AI history, trash and secrets have no
// title key and so show the display name.
TEST(CleanupItemL10nTests, EachPatternKindChoosesItsKeys) {
  struct Case {
    Kind kind;
    std::optional<std::string> title;  // absent: the display name
    bool titleTakesName;
    std::string id;
    // Only the userCache row sets this, so the other rows can leave it out.
    bool whatTakesName = false;
  };
  const std::vector<Case> cases = {
      {Kind::temp, "cleanup.item.temp", true, "temp"},
      {Kind::derivedData, "cleanup.item.deriveddata", false, "deriveddata"},
      {Kind::coreSimulator, "cleanup.item.sim", false, "sim"},
      {Kind::homebrew, "cleanup.item.brew", false, "brew"},
      {Kind::localModel, "cleanup.item.models", false, "models"},
      {Kind::aiHistory, std::nullopt, false, "ai_history"},
      {Kind::aiCacheOrLog, "cleanup.item.ai", true, "ai"},
      {Kind::wallpaper, "cleanup.item.wallpaper", false, "wallpaper"},
      {Kind::mumuSimulator, "cleanup.item.mumu", false, "mumu"},
      {Kind::colimaVM, "cleanup.item.colima", false, "colima"},
      {Kind::docker, "cleanup.item.docker", true, "docker"},
      {Kind::devDependencyCache, "cleanup.item.devdep", false, "devdep"},
      {Kind::npmCache, "cleanup.item.npm", false, "npm"},
      {Kind::trash, std::nullopt, false, "trash"},
      {Kind::appleSystemCache, "cleanup.item.system", true, "system"},
      {Kind::secrets, std::nullopt, false, "secrets"},
      {Kind::browser, "cleanup.item.browser", true, "browser"},
      {Kind::chatApp, "cleanup.item.chat", true, "chat"},
      {Kind::devOrSystemTool, "cleanup.item.devsys", true, "devsys"},
      {Kind::log, "cleanup.item.log", true, "log"},
      {Kind::userCache, "cleanup.item.cache", true, "cache", true},
  };
  // The extra one stands for categoryDefault, which the loop over the categories covers below. A
  // newly added kind fails here until it gets a row.
  ASSERT_EQ(cases.size() + 1, allCases<Kind>().size()) << "every kind but categoryDefault";
  for (const Case& testCase : cases) {
    // The keys expected for these kinds do not mention a category, so one fixed category serves
    // for all rows.
    const CleanupItemL10n::Keys keys =
        CleanupItemL10n::keys(testCase.kind, CleanupCategory::userCache);
    const std::string base = "cleanup.item." + testCase.id;
    EXPECT_EQ(keys.title, testCase.title) << rawValue(testCase.kind);
    EXPECT_EQ(keys.titleTakesName, testCase.titleTakesName) << rawValue(testCase.kind);
    EXPECT_EQ(keys.what, base + ".what");
    EXPECT_EQ(keys.whatTakesName, testCase.whatTakesName) << rawValue(testCase.kind);
    EXPECT_EQ(keys.ifCleaned, base + ".if");
  }
  // The default kind builds its keys from the category's raw value, for example
  // cleanup.cat.node.what, and has no title key.
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    const std::string base = "cleanup.cat." + std::string(rawValue(category));
    EXPECT_EQ(CleanupItemL10n::keys(Kind::categoryDefault, category),
              (CleanupItemL10n::Keys{std::nullopt, false, base + ".what", false, base + ".if"}));
  }
}

TEST(CleanupItemL10nTests, ExplainFillsTheDisplayNameWhereAKindNamesTheItem) {
  // The table holds only some of the keys. A key without an entry comes back as itself, so an
  // expected text such as "cleanup.item.cache.if" still shows which key was chosen.
  LanguageFixture fixture(testing::Tables{{"en", markedTable}});
  // A reverse-domain name is humanized; an application name wins over it.
  const CleanupItemL10n::Result cache =
      CleanupItemL10n::explain("com.example.App", "/home/u/.cache/com.example.App",
                               CleanupCategory::userCache, std::nullopt, fixture.localizer, home());
  EXPECT_EQ(cache,
            (CleanupItemL10n::Result{"[cache App]", "[cache.what App]", "cleanup.item.cache.if"}));
  EXPECT_EQ(
      CleanupItemL10n::explain("com.example.App", "/home/u/.cache/com.example.App",
                               CleanupCategory::userCache, "Example", fixture.localizer, home())
          .title,
      "[cache Example]");
  // The last part of "org.example.tool" fills the placeholder, and the log texts are chosen
  // instead of the cache texts.
  EXPECT_EQ(
      CleanupItemL10n::explain("org.example.tool", "/home/u/.local/state/tool/log",
                               CleanupCategory::userLogs, std::nullopt, fixture.localizer, home())
          .title,
      "[log tool]");
  // A key without a placeholder is used as it is.
  EXPECT_EQ(
      CleanupItemL10n::explain("DerivedData", "/home/u/Library/Developer/Xcode/DerivedData",
                               CleanupCategory::xcode, std::nullopt, fixture.localizer, home())
          .title,
      "[deriveddata]");
  // The default kind titles the item with its own name and explains it by its category.
  EXPECT_EQ(
      CleanupItemL10n::explain("stuff", "/home/u/.cache/node-gyp/stuff", CleanupCategory::node,
                               std::nullopt, fixture.localizer, home()),
      (CleanupItemL10n::Result{"stuff", "cleanup.cat.node.what", "cleanup.cat.node.if"}));
}

// Builds an item with only its basic fields. Browser fields, the refusal code and the directory
// flag are left for each test to set, since their presence alone changes which rule applies.
CleanableItem item(std::string name, std::string path, CleanupCategory category) {
  CleanableItem result;
  result.name = std::move(name);
  result.path = std::move(path);
  result.category = category;
  // The title is copied from the finished field, because the name parameter has already been moved
  // from. An equal title and name is also the state in which a pattern's title replaces the
  // engine's.
  result.displayTitle = result.name;
  return result;
}

TEST(CleanupItemL10nTests, ARowTitleFollowsTheItemsKindOfData) {
  LanguageFixture fixture(testing::Tables{{"en", markedTable}});
  const auto title = [&](const CleanableItem& subject) {
    return localizedDisplayTitle(subject, fixture.localizer, home());
  };
  CleanableItem browser =
      item("Cookies", "/home/u/.config/google-chrome/Default/Cookies", CleanupCategory::browsers);
  browser.appName = "Chrome";
  browser.browserKind = BrowserDataKind::cookies;
  // This is a code, not a text: it is looked up as cleanup.browser.detail.webCache and shows as
  // "Web Cache".
  browser.browserDetail = "webCache";
  browser.browserProfile = "Default";
  EXPECT_EQ(title(browser), "Chrome · Cookies · Default · Web Cache");
  // An absent profile takes its separator with it, unlike the empty one tested next.
  browser.browserProfile.reset();
  EXPECT_EQ(title(browser), "Chrome · Cookies · Web Cache");
  browser.browserProfile = "";
  EXPECT_EQ(title(browser), "Chrome · Cookies ·  · Web Cache")
      << "an empty profile keeps its place";
  // With the application name gone as well, the word "Browser" takes the first place, so the title
  // still says what the data belongs to.
  browser.browserProfile.reset();
  browser.appName.reset();
  EXPECT_EQ(title(browser), "Browser · Cookies · Web Cache");
  // Without a detail the browser rule does not apply to the title.
  browser.browserDetail.reset();
  browser.displayTitle = "Chrome Cookies";
  EXPECT_EQ(title(browser), "Chrome Cookies");

  CleanableItem cache =
      item("com.example.App", "/home/u/.cache/com.example.App", CleanupCategory::userCache);
  EXPECT_EQ(title(cache), "[cache App]") << "an engine title equal to the name is replaced";
  // The blanks at both ends are there to be trimmed. What remains has 15 characters against the 7
  // of "Example", so it is taken to say more than the name does.
  cache.displayTitle = "  Example App Pro\n";
  cache.name = "Example";
  cache.path = "/home/u/.cache/Example";
  EXPECT_EQ(title(cache), "Example App Pro") << "a longer engine title stays, trimmed";
  // Six characters against seven: the engine title loses and the pattern's title is filled with
  // the name.
  cache.displayTitle = "Exampl";
  EXPECT_EQ(title(cache), "[cache Example]") << "a shorter engine title is replaced";
  // Seven against seven: the engine title has to be strictly longer to stay.
  cache.displayTitle = "Sample!";
  EXPECT_EQ(title(cache), "[cache Example]") << "as is one of the same length";
  cache.displayTitle = "é\u0301é\u0301é\u0301é\u0301";  // four characters in eight code points
  // The name has five characters. The engine title has four and is replaced, but it would win with
  // its eight code points or its sixteen bytes, so this case fails if the length is counted in
  // either of those.
  cache.name = "Examp";
  EXPECT_EQ(title(cache), "[cache Examp]") << "length counts characters, not bytes";

  CleanableItem temp = item("tmpfile", "/tmp/tmpfile", CleanupCategory::temp);
  temp.displayTitle = "A much longer engine title";
  // The engine title is far longer than the name here and still loses, so the length rule does not
  // reach temporary items.
  EXPECT_EQ(title(temp), "[temp tmpfile]");

  CleanableItem package =
      item("Setup.pkg", "/home/u/Downloads/tools/Setup.pkg", CleanupCategory::installerPackages);
  package.displayTitle = "A much longer engine title";
  // The title is taken from the end of the path, which shows the folder the package lies in; the
  // engine title is not used.
  EXPECT_EQ(title(package), "tools/Setup.pkg");
  // A large item keeps its plain name and gets no pattern title.
  CleanableItem large = item("Movies", "/home/u/Movies", CleanupCategory::largeAppData);
  EXPECT_EQ(title(large), "Movies");
}

// The explanation and the effect are chosen separately, so one item can take its explanation from
// one rule and its effect from another.
TEST(CleanupItemL10nTests, WhatAndEffectTextsFollowTheItemsKindOfData) {
  LanguageFixture fixture(testing::Tables{{"en", markedTable}});
  const auto what = [&](const CleanableItem& subject) {
    return localizedWhatIsIt(subject, fixture.localizer, home());
  };
  const auto effect = [&](const CleanableItem& subject) {
    return localizedIfCleaned(subject, fixture.localizer, home());
  };

  CleanableItem folder = item("Project", "/home/u/Videos/Project", CleanupCategory::largeAppData);
  // The directory flag decides between the folder text and the file text. A path under the home is
  // shortened to begin with ~, while /srv/big.iso lies outside it and is shown whole.
  folder.isDirectory = true;
  EXPECT_EQ(what(folder), "[folder ~/Videos/Project]");
  CleanableItem file = item("big.iso", "/srv/big.iso", CleanupCategory::largeAppData);
  EXPECT_EQ(what(file), "[file /srv/big.iso]");
  EXPECT_EQ(what(item("a.pkg", "/home/u/a.pkg", CleanupCategory::installerPackages)),
            "cleanup.cat.installerPackages.what");

  CleanableItem browser =
      item("History", "/home/u/.config/chromium/Default/History", CleanupCategory::browsers);
  // No detail is set, and that is enough here, whereas the title needs a detail before it follows
  // the browser rule.
  browser.browserKind = BrowserDataKind::history;
  EXPECT_EQ(what(browser), "cleanup.browser.what.history") << "the kind alone is enough";
  EXPECT_EQ(effect(browser), "cleanup.browser.effect.history");

  // Refusal codes: the cleanup engine's wins over browser data; the AI guard's comes after it.
  browser.ifCleaned = "cleanup_blocked:inUse";
  // The part after the prefix, "inUse", is looked up as cleanup.reason.inUse.
  EXPECT_EQ(effect(browser), "[in use]");
  browser.ifCleaned = "ai_cleanup:in_use";
  EXPECT_EQ(effect(browser), "cleanup.browser.effect.history");
  // This item has no browser kind, so the same guard code now takes effect and is looked up under
  // aitools.reason.
  CleanableItem model = item("logs", "/home/u/.ollama/logs", CleanupCategory::aiApps);
  model.ifCleaned = "ai_cleanup:in_use";
  EXPECT_EQ(effect(model), "aitools.reason.in_use");
  model.ifCleaned = "cleanup_blocked:somethingNew";
  EXPECT_EQ(effect(model), "cleanup.reason.somethingNew") << "an unknown code shows its key";
  // With the code not recognised, the effect falls back to the pattern, which for this path and
  // category is the AI cache or log kind.
  model.ifCleaned = "kept: cleanup_blocked:inUse";
  EXPECT_EQ(effect(model), "cleanup.item.ai.if") << "only a leading prefix is a code";

  CleanableItem cache =
      item("com.example.App", "/home/u/.cache/com.example.App", CleanupCategory::userCache);
  EXPECT_EQ(what(cache), "[cache.what App]");
  EXPECT_EQ(effect(cache), "cleanup.item.cache.if");

  // A removed Flatpak's or snap's whole folder shows its proof; anything else of theirs does not.
  EXPECT_EQ(
      what(item("org.gone.Editor", "/home/u/.var/app/org.gone.Editor", CleanupCategory::orphans)),
      "[flatpak gone org.gone.Editor]");
  // The slash at the end does not matter: the folder still counts as the snap's whole folder, and
  // the name is filled in without it.
  EXPECT_EQ(what(item("oldtool", "/home/u/snap/oldtool/", CleanupCategory::orphans)),
            "[snap gone oldtool]");
  EXPECT_EQ(effect(item("oldtool", "/home/u/snap/oldtool", CleanupCategory::orphans)),
            "cleanup.orphan.sandboxed.if");
  // A folder inside the application's own folder is not the whole of it, so the general text of
  // the category is used.
  EXPECT_EQ(what(item("cache", "/home/u/.var/app/org.gone.Editor/cache", CleanupCategory::orphans)),
            "cleanup.cat.orphans.what");
  // The path alone is not enough either: the same folder in another category is explained by its
  // pattern.
  EXPECT_EQ(what(item("oldtool", "/home/u/snap/oldtool", CleanupCategory::userCache)),
            "[cache.what oldtool]");
}

// Tries each pair of kind and category against the shipped tables, since the default kind's keys
// differ with every category.
TEST(CleanupItemL10nTests, TheBuiltInTablesExplainEveryKindInBothLanguages) {
  const testing::Tables tables = testing::builtInTables();
  for (const std::string language : {"en", "zh-Hans"}) {
    LanguageFixture fixture(tables);
    fixture.setLanguage(language);
    for (const Kind kind : allCases<Kind>()) {
      for (const CleanupCategory category : allCases<CleanupCategory>()) {
        const CleanupItemL10n::Keys keys = CleanupItemL10n::keys(kind, category);
        // Some kinds have no title key. Their explanation key is then checked twice, which keeps
        // the loop free of a special case.
        for (const std::string& key : {keys.title.value_or(keys.what), keys.what, keys.ifCleaned}) {
          // A missing entry comes back as the key itself, so any other result proves that the
          // table has a text.
          EXPECT_NE(fixture.localizer.string(key), key) << language;
        }
      }
    }
  }
  LanguageFixture chinese(tables);
  chinese.setLanguage("zh-Hans");
  // The loop above shows only that entries exist. This shows that the display name is also put
  // into the placeholder of a shipped text.
  EXPECT_EQ(
      CleanupItemL10n::explain("com.example.App", "/home/u/.cache/com.example.App",
                               CleanupCategory::userCache, std::nullopt, chinese.localizer, home())
          .what,
      "「App」应用的缓存文件夹（加速用）");
}

}  // namespace
}  // namespace corvane
