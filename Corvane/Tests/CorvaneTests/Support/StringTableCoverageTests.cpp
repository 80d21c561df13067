// The built-in string tables against the code: every key that C++ or QML looks up, and every key
// of a family composed at run time, has a text in both languages, and both tables take the same
// placeholders for each key.
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/CleanupFailure.hpp>
#include <CleanupKit/Model/CleanupRisk.hpp>
#include <CleanupKit/Model/ItemExplainer.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "AppTestSupport.hpp"
#include "Foundation/Localization/CleanableItemL10n.hpp"
#include "Foundation/Localization/CleanupErrorL10n.hpp"
#include "Foundation/Localization/CleanupItemL10n.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/FormatText.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Theme/AppAppearance.hpp"
#include "Services/Diagnostic/DiagnosticScoreBreakdown.hpp"
#include "Views/AITools/AIToolCleanupPageModel.hpp"
#include "Views/Diagnostic/DiagnosticPageRules.hpp"
#include "Views/DiskMap/DiskMapPageRules.hpp"
#include "Views/Pogwell/Chat/ChatActionKindStyle.hpp"
#include "Views/Pogwell/Chat/ChatEmptyState.hpp"
#include "Views/Scan/ScanStepList.hpp"
#include "Views/Software/UninstallErrorText.hpp"

namespace corvane {
namespace {

// The codes are passed to builtInTable, and every required key is looked up once per code.
const std::vector<std::string> languages = {"en", "zh-Hans"};

// Each helper appends keys to the shared map under a family name. That name does not affect the
// check; it only tells the reader of a failure where a key came from. Looping over allCases brings
// a new enumerator's key into the check without an edit here.
void addEngineValueFamilies(std::map<std::string, std::vector<std::string>>& families) {
  for (const CleanupRisk risk : allCases<CleanupRisk>()) {
    families["risk tips"].push_back(tipKey(risk));
  }
  for (const CliToolChannel channel : allCases<CliToolChannel>()) {
    families["tool channel titles"].emplace_back(titleKey(channel));
  }
  for (const DiskVolumeKind kind : allCases<DiskVolumeKind>()) {
    families["volume kind titles"].emplace_back(titleKey(kind));
  }
  for (const ResidualKind kind : allCases<ResidualKind>()) {
    families["residual kind titles"].emplace_back(titleKey(kind));
  }
  for (const DiskScanIssue issue : allCases<DiskScanIssue>()) {
    // No text is required for inProgress, so issueKey is not asked for one.
    if (issue != DiskScanIssue::inProgress) {
      families["disk map issues"].push_back(DiskMapPageRules::issueKey(issue));
    }
  }
  for (const SoftwareSizeTier tier : allCases<SoftwareSizeTier>()) {
    // A tier needs two texts, a title and a subtitle, and both are reported under the same family.
    families["size tier titles"].push_back(titleKey(tier));
    families["size tier titles"].push_back(subtitleKey(tier));
  }
  for (const MemoryPressure pressure : allCases<MemoryPressure>()) {
    families["memory pressure words"].push_back(titleKey(pressure));
  }
}

// Every key an item explanation, a browser row or a refusal code can compose, with the browser
// data details of a fixture home that has a profile of every Chromium browser.
void addCleanupItemFamilies(std::map<std::string, std::vector<std::string>>& families) {
  // Every kind is paired with every category because the keys depend on both. Repeated keys do no
  // harm, since they are merged when the required keys are collected.
  for (const CleanupItemPatternKind kind : allCases<CleanupItemPatternKind>()) {
    for (const CleanupCategory category : allCases<CleanupCategory>()) {
      const CleanupItemL10n::Keys keys = CleanupItemL10n::keys(kind, category);
      // The title is optional, while the other two keys are required for each pair.
      if (keys.title) {
        families["item explanations"].push_back(*keys.title);
      }
      families["item explanations"].push_back(keys.what);
      families["item explanations"].push_back(keys.ifCleaned);
    }
  }
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    // The key is built here from the raw value, so a changed raw value also changes the key that
    // both tables must hold.
    families["category titles"].push_back("cleanup.cat." + std::string(rawValue(category)));
  }
  for (const BrowserDataKind kind : allCases<BrowserDataKind>()) {
    families["browser data kinds"].push_back(browserKindKey(kind));
    families["browser data kinds"].push_back(browserWhatKey(kind));
    families["browser data kinds"].push_back(browserEffectKey(kind));
  }
  // The profile folders are made before specs() is given this home. The folder is temporary, so
  // the result does not depend on the browsers installed on the machine running the test.
  const testing::TemporaryDirectory home;
  for (const char* profile :
       {"Library/Application Support/Google/Chrome/Default", "Library/Caches/Google/Chrome/Default",
        "Library/Application Support/Microsoft Edge/Profile 1",
        "Library/Caches/Microsoft Edge/Profile 1"}) {
    home.makeFolder(profile);
  }
  for (const BrowserCleanupCatalog::Spec& spec : BrowserCleanupCatalog::specs(home.path())) {
    families["browser data details"].push_back(browserDetailKey(spec.detail));
  }
  // These codes are plain strings with no enumeration behind them, so a new refusal code has to be
  // added to this list by hand.
  for (const char* code : {"inUse", "protectedResource", "permissionDenied"}) {
    families["cleanup refusal codes"].push_back(cleanupReasonKey(code));
  }
  // The names come from CleanupErrorL10n itself, so a name added there needs a
  // "cleanup.error.posix." text in both tables.
  for (const std::string_view name : CleanupErrorL10n::knownErrorNames()) {
    families["system errors of a Trash run"].push_back("cleanup.error.posix." + std::string(name));
  }
  using Reason = AIToolCleanupGuard::Reason;
  // The guard's reasons are string constants and can't be enumerated, so this list must grow along
  // with them.
  for (const std::string_view code :
       {Reason::inUse, Reason::probeUnknown, Reason::openFiles, Reason::handleProbeUnknown,
        Reason::dedicatedPreviewRequired, Reason::changed}) {
    families["AI tool refusal codes"].push_back(aiToolsReasonKey(code));
  }
}

// The step list's state words and the titles of every stage a scan page lists.
void addScanStepFamilies(std::map<std::string, std::vector<std::string>>& families) {
  using ScanStepList::RowState;
  // The states are listed by hand, so a new RowState is checked only once it is added here.
  for (const RowState state :
       {RowState::waiting, RowState::reading, RowState::done, RowState::partial}) {
    families["scan step states"].push_back(ScanStepList::stateKey(state));
  }
  // Each stage name becomes a key by its prefix: "npm" requires "scan.stage.npm". A stage missing
  // from this list is not checked by this family.
  for (const char* stage :
       {"npm", "brew", "uv", "manual", "verify", "apps", "app_sizes", "file_metadata", "space_map",
        "appData", "cliData", "conversations", "models", "worktrees"}) {
    families["scan stages"].push_back("scan.stage." + std::string(stage));
  }
}

// The cleanup page's keys chosen by state or composed from a case name.
void addAIToolCleanupPageFamilies(std::map<std::string, std::vector<std::string>>& families) {
  // The reference stays valid while keys are added, because a std::map does not move its entries.
  // Using operator[] also creates the family on first use.
  auto& keys = families["AI tool cleanup page"];
  for (const AIDataSection section : allCases<AIDataSection>()) {
    keys.push_back(AIToolCleanupPageModel::sectionTitleKey(section));
  }
  for (const AIConversationAge age : allCases<AIConversationAge>()) {
    keys.push_back(AIToolCleanupPageModel::ageTitleKey(age));
  }
  for (const AICandidateState state : allCases<AICandidateState>()) {
    keys.push_back(AIToolCleanupPageModel::stateTitleKey(state));
  }
}

void addCleanupPageFamilies(std::map<std::string, std::vector<std::string>>& families) {
  auto& keys = families["cleanup page"];
  for (const CleanupFailureKind kind : allCases<CleanupFailureKind>()) {
    // Each failure kind needs two texts that differ only in prefix, one under "cleanup.group." and
    // one under "cleanup.reason.".
    keys.push_back("cleanup.group." + std::string(rawValue(kind)));
    keys.push_back("cleanup.reason." + std::string(rawValue(kind)));
  }
  for (const CleanupRisk risk : allCases<CleanupRisk>()) {
    keys.push_back("cleanup.risk." + std::string(rawValue(risk)));
  }
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    // These extend the category title key: where the title is "cleanup.cat." plus the raw value,
    // the same key with ".what" and with ".if" must exist too.
    keys.push_back("cleanup.cat." + std::string(rawValue(category)) + ".what");
    keys.push_back("cleanup.cat." + std::string(rawValue(category)) + ".if");
  }
  // Fixed keys that no enumeration yields. One that is renamed or added in the page code must be
  // changed here as well.
  for (const char* key : {"cleanup.confirm.trash_title",  "cleanup.confirm.empty_title",
                          "cleanup.confirm.mixed_title",  "cleanup.confirm.trash_action",
                          "cleanup.confirm.empty_action", "cleanup.confirm.mixed_action",
                          "cleanup.done.title",           "cleanup.done.partial",
                          "cleanup.done.incomplete",      "cleanup.done.compact_mixed",
                          "cleanup.done.compact_freed",   "cleanup.done.compact_moved",
                          "cleanup.done.compact_count",   "cleanup.none",
                          "cleanup.tag.in_use",           "cleanup.tag.no_permission",
                          "cleanup.failure.expired",      "cleanup.failure.changed",
                          "cleanup.failure.blocked",      "cleanup.quicklook.kind_image",
                          "cleanup.quicklook.kind_text",  "cleanup.quicklook.kind_folder",
                          "cleanup.quicklook.kind_other"}) {
    keys.emplace_back(key);
  }
}

void addChatBodyFamilies(std::map<std::string, std::vector<std::string>>& families) {
  for (const TovikAction::Kind kind : allCases<TovikAction::Kind>()) {
    const ChatActionKindStyle style = ChatActionKindStyle::of(kind);
    families["chat action cards"].emplace_back(style.buttonKey);
    // An empty heading key means that the action kind has no fallback heading. Adding it would
    // make the check demand a text for the empty key.
    if (!style.fallbackHeadingKey.empty()) {
      families["chat action cards"].emplace_back(style.fallbackHeadingKey);
    }
  }
  for (const AISettings::Mode mode : allCases<AISettings::Mode>()) {
    // Both flags are run through both values for each mode, giving four states per mode, so every
    // branch that chooses a greeting by these inputs is reached.
    for (const bool disabled : {false, true}) {
      for (const bool hasEndpoint : {false, true}) {
        const ChatEmptyState state = ChatEmptyState::of(disabled, hasEndpoint, mode);
        families["chat empty state"].emplace_back(state.greetingKey);
        // The setup title key is required only for states that ask for setup; for the others it is
        // not looked at.
        if (state.needsSetup) {
          families["chat empty state"].emplace_back(state.setupTitleKey);
        }
      }
    }
  }
}

// Keys composed at run time ("cleanup.cat." + a raw value), expanded from their enumerations.
// Add a family here together with the code that composes it.
std::map<std::string, std::vector<std::string>> keyFamilies() {
  std::map<std::string, std::vector<std::string>> families;
  for (const AppAppearance appearance : allCases<AppAppearance>()) {
    families["appearance titles"].emplace_back(titleKey(appearance));
  }
  addEngineValueFamilies(families);
  addCleanupItemFamilies(families);
  addScanStepFamilies(families);
  addCleanupPageFamilies(families);
  addAIToolCleanupPageFamilies(families);
  for (const FindingKind kind : allCases<FindingKind>()) {
    families["finding card titles"].push_back(DiagnosticPageRules::findingKindTitleKey(kind));
  }
  // Every row of the health score's deduction table, as the menu bar panel names it.
  for (const DiagnosticScoreReason reason : allCases<DiagnosticScoreReason>()) {
    families["health score reasons"].push_back(reasonTextKey(rawValue(reason)));
  }
  // This assigns the whole list instead of appending, so a helper that filled the same family
  // earlier would lose its keys.
  families["uninstall failure texts"] = UninstallErrorText::messageKeys();
  addChatBodyFamilies(families);
  return families;
}

// Uses EXPECT and not ASSERT because GoogleTest's fatal checks need a function returning void.
// After a failure it returns an empty table, so the calling test goes on and also reports the keys
// it then can't find.
StringTable builtInTable(const std::string& code) {
  const std::optional<std::string> text = builtInStringTable(code);
  EXPECT_TRUE(text.has_value()) << "no built-in table for " << code;
  if (!text) {
    return {};
  }
  auto table = StringTable::parse(*text);
  // GoogleTest evaluates the streamed message only when the check fails, so error() is read only
  // if parsing did not give a table.
  EXPECT_TRUE(table.hasValue()) << code << " line " << table.error().line << ": "
                                << table.error().message;
  return table ? *table : StringTable();
}

// Where each key literal is used: "file:line", found in calls of L10n.string/format/formatCounted
// (C++ and QML), of a localizer's string/format, and in textKey("...") marks, outside comment
// lines.
std::map<std::string, std::string> keysUsedInSources() {
  // The key must be a literal directly after the opening bracket: L10n.string("window.close")
  // yields "window.close". If a call starts with a literal prefix and appends to it, the prefix
  // alone is captured and reported as missing, so composed keys belong in keyFamilies(). Matching
  // runs on one source line at a time, so a literal on the line after its call needs a textKey
  // mark to be found.
  static const std::regex lookup(
      R"re((?:\bL10n|\blocalizer_?|Localizer::shared\(\))\s*(?:\.|::|->)\s*(?:string|format|formatCounted)\(\s*["']([^"'\\]+)["'])re");
  static const std::regex mark(R"re(\btextKey\(\s*"([^"\\]+)")re");
  std::map<std::string, std::string> used;
  testing::forEachSourceLine([&](const testing::SourceLine& line) {
    for (const std::regex* pattern : {&lookup, &mark}) {
      for (std::sregex_iterator match(line.text.begin(), line.text.end(), *pattern), end;
           match != end; ++match) {
        // emplace keeps the first place found for a key and ignores later ones, so a failure names
        // one use and not all of them.
        used.emplace((*match)[1].str(), line.place());
      }
    }
  });
  return used;
}

// If the patterns or the source walk stopped matching, the coverage test would have few keys to
// check and would pass for the wrong reason.
TEST(StringTableCoverageTests, TheScanFindsTheKeysOfThisApplication) {
  // Guards the scan itself: keys known to be looked up in C++ and in QML must be found.
  const std::map<std::string, std::string> used = keysUsedInSources();
  EXPECT_TRUE(used.contains("format.today_time"));
  EXPECT_TRUE(used.contains("settings.appearance_dark"));
  EXPECT_TRUE(used.contains("window.close"));
}

TEST(StringTableCoverageTests, EveryKeyInUseHasATextInBothLanguages) {
  std::map<std::string, std::string> required = keysUsedInSources();
  for (const auto& [family, keys] : keyFamilies()) {
    for (const std::string& key : keys) {
      // A key already found in the sources keeps its file and line, which is more useful in a
      // failure than the family name.
      required.emplace(key, "family " + family);
    }
  }
  for (const std::string& language : languages) {
    const StringTable table = builtInTable(language);
    // Missing keys are gathered first, so a single failure per language lists them all with their
    // places.
    std::ostringstream missing;
    for (const auto& [key, place] : required) {
      if (table.find(key) == nullptr) {
        missing << "\n  " << key << "  (" << place << ")";
      }
    }
    EXPECT_TRUE(missing.str().empty())
        << "missing from the " << language << " table:" << missing.str();
  }
}

TEST(StringTableCoverageTests, BothTablesHoldTheSameKeysWithTheSamePlaceholders) {
  const StringTable english = builtInTable("en");
  const StringTable chinese = builtInTable("zh-Hans");
  // This is the only check that notices a key present in just the Chinese table, because the loop
  // below walks the English keys.
  EXPECT_EQ(english.keys(), chinese.keys());
  for (const std::string& key : english.keys()) {
    const std::string* englishText = english.find(key);
    const std::string* chineseText = chinese.find(key);
    // The key comparison above has already reported this key. Skipping it avoids dereferencing a
    // null pointer below.
    if (chineseText == nullptr) {
      continue;
    }
    // Only the placeholders are compared, since the same arguments are formatted into whichever
    // language is chosen.
    EXPECT_EQ(FormatText::argumentSignature(*englishText),
              FormatText::argumentSignature(*chineseText))
        << key;
    for (const std::string* text : {englishText, chineseText}) {
      EXPECT_FALSE(text->empty()) << key;
      EXPECT_NE(*text, key) << key << ": a text equal to its key counts as missing";
    }
  }
}

}  // namespace
}  // namespace corvane
