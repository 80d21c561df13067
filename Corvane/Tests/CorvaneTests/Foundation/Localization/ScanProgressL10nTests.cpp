// Progress tokens to interface text: the key each token form chooses (read through a localizer
// without tables, which shows every key as itself), the rules that depend on which keys have
// texts, and the built-in tables' texts for every token the engines send.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliToolInventory.hpp>
#include <CleanupKit/Model/CleanupCategory.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using testing::builtInTables;
using testing::LanguageFixture;

// Joins the two halves of a "category|detail" token in the displayed text: space, middle dot,
// space.
const std::string dot = " \u00B7 ";

TEST(ScanProgressL10nTests, EachTokenFormChoosesItsKey) {
  LanguageFixture keysOnly;  // no tables: every text is its key
  struct Case {
    std::string token;
    std::string expected;
  };
  // Tokens are trimmed before they are matched, so a blank one gives an empty text. For "node|a|b"
  // the first bar separates "node", which becomes cleanup.cat.node, from "a|b", which is no scan
  // key and stays as it is. A Chinese wording such as "完成" leads to the same key as "done".
  const std::vector<Case> cases = {
      {"", ""},
      {" \t\n ", ""},
      {"  scan.waiting \n", "scan.waiting"},
      {"scan.cli_inventory", "scan.cli_inventory"},
      {"scan.app_inventory", "scan.app_inventory"},
      {"scan.stage.brew", "scan.stage.brew"},
      // A stage key is taken whole, bar and all, before pairs are split.
      {"scan.stage.npm|scan.stage.brew", "scan.stage.npm|scan.stage.brew"},
      {"userCache|/home/u/.cache/app", "cleanup.cat.userCache" + dot + "/home/u/.cache/app"},
      {"userCache|scan.stage.brew", "cleanup.cat.userCache" + dot + "scan.stage.brew"},
      {"orphans|scan.cli_inventory", "cleanup.cat.orphans" + dot + "scan.cli_inventory"},
      // Only the first bar splits; a detail that is no scan key is shown as sent.
      {"node|a|b", "cleanup.cat.node" + dot + "a|b"},
      {"|rest", dot + "rest"},
      {"trash|", "cleanup.cat.trash" + dot},
      {"done", "common.done"},
      {"完成", "common.done"},
      {"preparing", "common.preparing"},
      {"准备\u2026", "common.preparing"},
      {"准备", "common.preparing"},
      {"scan.other_busy", "diag.scan_other_busy"},
      {"另一个扫描进行中", "diag.scan_other_busy"},
      {"ai_review", "cleanup.ai_busy"},
      {"AI 盘点\u2026", "cleanup.ai_busy"},
      {"AI 盘点", "cleanup.ai_busy"},
      {"浏览器数据", "cleanup.cat.browsers"},
      {"卸后孤儿（已删 App 的残留）", "cleanup.cat.orphans"},
      // Comparisons are exact: no case folding, no partial titles.
      {"Done", "Done"},
      {"usercache", "usercache"},
      {"安装包", "安装包"},
      {"scan.unknown_word", "scan.unknown_word"},
      {"/home/u/file", "/home/u/file"},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(ScanProgressL10n::localize(testCase.token, keysOnly.localizer), testCase.expected)
        << "token \"" << testCase.token << "\"";
  }
  // Walks the enumeration, so a category added later is checked here without a new row in the
  // table.
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    const std::string raw(rawValue(category));
    EXPECT_EQ(ScanProgressL10n::localize(raw, keysOnly.localizer), "cleanup.cat." + raw);
  }
}

TEST(ScanProgressL10nTests, AWordIsACategoryOnlyWhenItsCategoryKeyHasAText) {
  LanguageFixture fixture(testing::Tables{{"en",
                                           "\"cleanup.cat.largeApps\" = \"Large Apps\";\n"
                                           "\"cleanup.cat.browsers\" = \"Browsers\";\n"
                                           "\"scan.stage.brew\" = \"Homebrew\";\n"}});
  // Both words have the same form, and the table separates them: cleanup.cat.largeApps has a text,
  // so "largeApps" becomes "Large Apps", while cleanup.cat.smallApps has none and "smallApps"
  // comes back as sent.
  EXPECT_EQ(ScanProgressL10n::localize("largeApps", fixture.localizer), "Large Apps");
  EXPECT_EQ(ScanProgressL10n::localize("smallApps", fixture.localizer), "smallApps");
  // The Chinese title leads to the key cleanup.cat.browsers and then to that key's text, so an
  // English interface shows "Browsers".
  EXPECT_EQ(ScanProgressL10n::localize("浏览器数据", fixture.localizer), "Browsers");
  EXPECT_EQ(ScanProgressL10n::localize("browsers|scan.stage.brew", fixture.localizer),
            "Browsers" + dot + "Homebrew");
  // A stage key without a text shows the key (the table's own fallback).
  EXPECT_EQ(ScanProgressL10n::localize("scan.stage.uv", fixture.localizer), "scan.stage.uv");
}

// The token is localized first and the result takes the place of %@ in chat.status.phase_stop:
// "done" becomes "Done" and then "Done (Stop)".
TEST(ScanProgressL10nTests, TheStoppableStatusLineWrapsTheTokensText) {
  LanguageFixture fixture(testing::Tables{{"en",
                                           "\"chat.status.stop_only\" = \"Working… (Stop)\";\n"
                                           "\"chat.status.phase_stop\" = \"%@ (Stop)\";\n"
                                           "\"common.done\" = \"Done\";\n"}});
  // With no token text there is nothing to wrap, so an empty or whitespace-only token takes
  // chat.status.stop_only instead of leaving a bare " (Stop)".
  EXPECT_EQ(ScanProgressL10n::withStop("", fixture.localizer), "Working… (Stop)");
  EXPECT_EQ(ScanProgressL10n::withStop(" \n", fixture.localizer), "Working… (Stop)");
  EXPECT_EQ(ScanProgressL10n::withStop("done", fixture.localizer), "Done (Stop)");
  EXPECT_EQ(ScanProgressL10n::withStop("/some/path", fixture.localizer), "/some/path (Stop)");
}

TEST(ScanProgressL10nTests, EveryTokenTheEnginesSendHasATextInBothLanguages) {
  std::vector<std::string> tokens = {"scan.waiting", "scan.cli_inventory", "scan.app_inventory",
                                     "done",         "preparing",          "scan.other_busy",
                                     "ai_review"};
  // The stages are named one by one, so a new stage constant must be added here by hand; the
  // categories below come from allCases and need no such care.
  for (const std::string_view stage :
       {CliToolInventory::stageNpm, CliToolInventory::stageBrew, CliToolInventory::stageUv,
        CliToolInventory::stageManual, CliToolInventory::stageVerify}) {
    tokens.emplace_back(stage);
  }
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    tokens.emplace_back(rawValue(category));
  }
  for (const std::string language : {"en", "zh-Hans"}) {
    LanguageFixture fixture(builtInTables());
    fixture.setLanguage(language);
    for (const std::string& token : tokens) {
      const std::string text = ScanProgressL10n::localize(token, fixture.localizer);
      EXPECT_FALSE(text.empty()) << token;
      // A key without a text shows as itself. For a token that is its own key, such as
      // scan.waiting, the text would then equal the token. For a category such as orphans it would
      // be cleanup.cat.orphans, which differs from the token, so the search for the prefix catches
      // it.
      EXPECT_NE(text, token) << language << ": no text for " << token;
      EXPECT_EQ(text.find("cleanup.cat."), std::string::npos) << language << ": " << token;
    }
    // The pair must read as its two halves localized alone with the dot between them, which can be
    // checked without fixing the tables' wording here.
    const std::string pair =
        ScanProgressL10n::localize("orphans|scan.app_inventory", fixture.localizer);
    EXPECT_EQ(pair, ScanProgressL10n::localize("orphans", fixture.localizer) + dot +
                        ScanProgressL10n::localize("scan.app_inventory", fixture.localizer));
  }
  // Pins the exact Chinese wording, which the loop above leaves open; the stop form shows the
  // Chinese pattern placed around "完成".
  LanguageFixture chinese(builtInTables());
  chinese.setLanguage("zh-Hans");
  EXPECT_EQ(ScanProgressL10n::localize("done", chinese.localizer), "完成");
  EXPECT_EQ(ScanProgressL10n::withStop("done", chinese.localizer), "完成…可随时停止");
}

}  // namespace
}  // namespace corvane
