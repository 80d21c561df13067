// The picker's rows over fake manager states: which rows show, what each one offers, and the
// texts of sizes and progress.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Services/AI/LocalModels/LocalModelRows.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using Control = LocalModelRow::Control;
using State = OllamaModelManager::State;
using testing::LanguageFixture;

// name/control/buttonKey/enabled/size per row, in one line each for the table.
std::vector<std::string> describe(const State& state, std::string_view selected) {
  // A fixture built without tables makes the localizer return the keys themselves, so expected
  // rows don't depend on translations.
  LanguageFixture keysOnly;
  std::vector<std::string> lines;
  for (const LocalModelRow& row : LocalModelRows::rows(state, selected, keysOnly.localizer)) {
    // Progress and in-use rows are written by the name of their control; only the remaining kind
    // is told apart by its button key.
    std::string control = row.control == Control::progress ? "progress"
                          : row.control == Control::inUse  ? "inUse"
                                                           : row.buttonKey;
    // The enabled flag is written for each kind of control, so an in-use row also reads "on" or
    // "off". The last field is the name that choosing the row selects.
    lines.push_back(row.choice.title + "|" + control + "|" + (row.buttonEnabled ? "on" : "off") +
                    "|" + row.sizeText + "|" + row.nameToSelect);
  }
  return lines;
}

// The three recommended models come first in fixed order whether installed or not, and other
// installed models follow. An installed recommended model changes its own row instead of adding a
// second one.
TEST(LocalModelRowsTests, RowsFollowTheManagersState) {
  const std::string download = "settings.local_download_use";
  struct Case {
    std::string name;
    State state;
    std::string selected;
    std::vector<std::string> rows;
  };
  State installed2b;
  // A reported size replaces the approximate one, so 3,000,000,000 bytes reads "3 GB" without the
  // "≈" sign. llama3 has neither a reported nor a recommended size, so its size text is empty.
  installed2b.models = {{"qwen3.5:2b", 3'000'000'000}, {"llama3", std::nullopt}};
  State noSize;
  noSize.models = {{"qwen3.5:2b", std::nullopt}};
  // Keeps the installed models of the earlier state, so the case shows both an in-use row and a
  // usable row being disabled by the download of a third model.
  State downloading = installed2b;
  downloading.activeModel = "qwen3.5:4b";
  downloading.progress = 0.5;
  State failed;
  failed.failedModel = "qwen3.5:0.8b";
  failed.failure = OllamaModelFailure::http(500);
  // In the second case "llama3:latest" is selected while the installed name is "llama3": the two
  // match, and the row keeps the untagged name.
  const std::vector<Case> cases = {
      {"nothing installed",
       State{},
       "",
       {"Qwen3.5 \u00B7 0.8B|" + download + "|on|\u22481.3 GB|qwen3.5:0.8b",
        "Qwen3.5 \u00B7 2B|" + download + "|on|\u22483 GB|qwen3.5:2b",
        "Qwen3.5 \u00B7 4B|" + download + "|on|\u22484 GB|qwen3.5:4b"}},
      {"an installed recommended model once, an untagged one after, selected through :latest",
       installed2b,
       "llama3:latest",
       {"Qwen3.5 \u00B7 0.8B|" + download + "|on|\u22481.3 GB|qwen3.5:0.8b",
        "Qwen3.5 \u00B7 2B|settings.local_use|on|3 GB|qwen3.5:2b",
        "Qwen3.5 \u00B7 4B|" + download + "|on|\u22484 GB|qwen3.5:4b", "llama3|inUse|on||llama3"}},
      {"no size reported keeps the approximate one",
       noSize,
       "qwen3.5:2b",
       {"Qwen3.5 \u00B7 0.8B|" + download + "|on|\u22481.3 GB|qwen3.5:0.8b",
        "Qwen3.5 \u00B7 2B|inUse|on|\u22483 GB|qwen3.5:2b",
        "Qwen3.5 \u00B7 4B|" + download + "|on|\u22484 GB|qwen3.5:4b"}},
      {"a selected model that is not installed offers the download",
       State{},
       "qwen3.5:4b",
       {"Qwen3.5 \u00B7 0.8B|" + download + "|on|\u22481.3 GB|qwen3.5:0.8b",
        "Qwen3.5 \u00B7 2B|" + download + "|on|\u22483 GB|qwen3.5:2b",
        "Qwen3.5 \u00B7 4B|" + download + "|on|\u22484 GB|qwen3.5:4b"}},
      {"while one downloads, the others wait",
       downloading,
       "qwen3.5:2b",
       {"Qwen3.5 \u00B7 0.8B|" + download + "|off|\u22481.3 GB|qwen3.5:0.8b",
        "Qwen3.5 \u00B7 2B|inUse|off|3 GB|qwen3.5:2b",
        "Qwen3.5 \u00B7 4B|progress|off|\u22484 GB|qwen3.5:4b",
        "llama3|settings.local_use|off||llama3"}},
      {"a failed model offers a retry",
       failed,
       "",
       {"Qwen3.5 \u00B7 0.8B|settings.local_retry_use|on|\u22481.3 GB|qwen3.5:0.8b",
        "Qwen3.5 \u00B7 2B|" + download + "|on|\u22483 GB|qwen3.5:2b",
        "Qwen3.5 \u00B7 4B|" + download + "|on|\u22484 GB|qwen3.5:4b"}},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(describe(entry.state, entry.selected), entry.rows) << entry.name;
  }
}

// The visible button changes to the retry key, but the accessibility label joins the model's title
// with the download key.
TEST(LocalModelRowsTests, TheRetryButtonStillReadsAsADownload) {
  LanguageFixture keysOnly;
  State failed;
  // No failure reason is set here: the failed model's name is enough to turn its button into a
  // retry.
  failed.failedModel = "qwen3.5:2b";
  const auto rows = LocalModelRows::rows(failed, "", keysOnly.localizer);
  EXPECT_EQ(rows[1].buttonKey, "settings.local_retry_use");
  EXPECT_EQ(rows[1].accessibilityLabel, "Qwen3.5 \u00B7 2B, settings.local_download_use");
}

// An active model is reported only when no row can show its progress. A custom name loses its
// separate line once it is installed, and a recommended name never needs one because its row is
// there from the start.
TEST(LocalModelRowsTests, AnActiveModelWithoutARowGetsItsOwnLine) {
  State custom;
  custom.activeModel = "team/model-x:Q4";
  EXPECT_EQ(LocalModelRows::unlistedActiveModel(custom), "team/model-x:Q4");
  custom.models = {{"team/model-x:Q4", 1}};
  EXPECT_EQ(LocalModelRows::unlistedActiveModel(custom), std::nullopt) << "now a row of its own";
  State recommended;
  recommended.activeModel = "qwen3.5:2b";
  EXPECT_EQ(LocalModelRows::unlistedActiveModel(recommended), std::nullopt);
  EXPECT_EQ(LocalModelRows::unlistedActiveModel(State{}), std::nullopt);
}

// Blanks around the name are removed, but a blank inside it makes the name unacceptable, as does
// having nothing left after trimming.
TEST(LocalModelRowsTests, ACustomNameIsTrimmedAndAcceptedOnlyWhileIdle) {
  EXPECT_EQ(LocalModelRows::acceptableCustomModel("  llama3.2:3b \n", State{}), "llama3.2:3b");
  EXPECT_EQ(LocalModelRows::acceptableCustomModel("", State{}), std::nullopt);
  EXPECT_EQ(LocalModelRows::acceptableCustomModel("   ", State{}), std::nullopt);
  EXPECT_EQ(LocalModelRows::acceptableCustomModel("a b", State{}), std::nullopt);
  State busy;
  // "llama3" is a valid name, so the refusal below comes from the running download alone.
  busy.activeModel = "qwen3.5:2b";
  EXPECT_EQ(LocalModelRows::acceptableCustomModel("llama3", busy), std::nullopt);
}

// The fraction is scaled to a percentage and capped: 0.42 gives 42%, and 1.7 gives 100% instead of
// 170%.
TEST(LocalModelRowsTests, ThePercentageFollowsTheUsersLocale) {
  EXPECT_EQ(LocalModelRows::percentText(0.42), "42%");
  EXPECT_EQ(LocalModelRows::percentText(0.5), "50%");
  EXPECT_EQ(LocalModelRows::percentText(1.7), "100%");
}

}  // namespace
}  // namespace corvane
