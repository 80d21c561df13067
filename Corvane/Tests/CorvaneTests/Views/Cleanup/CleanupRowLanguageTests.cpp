// The cleanup rows as an English-speaking user reads them: titles the engine composed in Chinese,
// Trash entries named by where they came from, the errors of a Trash run and counts of one.
// The Chinese interface keeps the engine's own titles.
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/Execution/TrashExecutorRemoval.hpp>
#include <CleanupKit/Guards/BrowserCleanupGuard.hpp>
#include <CleanupKit/Guards/LiveOccupancy.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/ComposedTitles.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Localization/CleanableItemL10n.hpp"
#include "Foundation/Localization/CleanupErrorL10n.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/Cleanup/CleanupItemRowRules.hpp"

namespace corvane {
namespace {

using testing::LanguageFixture;

// The text is decoded first because the range test needs UTF-16 units, not UTF-8 bytes. Only
// ideographs within the range count: fullwidth punctuation such as "：" (U+FF1A) lies outside it,
// so a string holding nothing else Chinese gives false.
bool hasChinese(const std::string& text) {
  const QString decoded = QString::fromStdString(text);
  return std::any_of(decoded.begin(), decoded.end(), [](QChar character) {
    return character.unicode() >= 0x3400 && character.unicode() <= 0x9fff;
  });
}

// Each test gets its own temporary home with an empty Trash, and a context that points at that
// home, so paths below it can be shown with "~" and no real user folder is touched.
class CleanupRowLanguageTests : public ::testing::Test {
 protected:
  CleanupRowLanguageTests() : context(PlatformContext::forHome(root / "home")) {
    root.makeFolder("home/.local/share/Trash/files");
    root.makeFolder("home/.local/share/Trash/info");
  }

  // Makes a real folder at the path below the temporary home and describes it as a cleanable item.
  // The name is the last path component: "Library/Caches/pip" gives "pip", and a path without a
  // slash is used whole, because npos + 1 wraps to 0. Without a displayTitle the choice of title
  // is left to make().
  CleanableItem item(const std::string& relative, CleanupCategory category,
                     std::optional<std::string> displayTitle = std::nullopt) const {
    const std::string path = root / ("home/" + relative);
    (void)FileSystem::createDirectories(path, 0755);
    return CleanableItem::make({.id = relative,
                                .name = relative.substr(relative.rfind('/') + 1),
                                .path = path,
                                .bytes = 1,
                                .category = category,
                                .displayTitle = std::move(displayTitle)},
                               context);
  }

  // The root has to stay declared before the context: members are initialized in declaration
  // order, and the context is built from the root's path.
  testing::TemporaryDirectory root;
  PlatformContext context;
  LanguageFixture language{testing::builtInTables()};
};

TEST_F(CleanupRowLanguageTests, NoEnglishRowShowsTheEnginesChineseWording) {
  std::vector<CleanableItem> items;
  // Short and tool-like names in every category, with the titles the engine gives them.
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    // The category's raw value is appended to each name, so every pair of name and category has a
    // folder and an id of its own.
    for (const char* relative :
         {"Library/Caches/pip", "Library/Caches/yarn", ".cache/tiny", "Library/Caches/Homebrew"}) {
      items.push_back(
          item(std::string(relative) + "-" + std::string(rawValue(category)), category));
    }
  }
  // Titles the engine composes behind its own heads.
  std::vector<CleanableItem> headed;
  // These items all share one path and differ only in the title passed in, which is one of the
  // engine's heads followed by a plain name.
  for (const std::string_view head : ComposedTitles::heads) {
    headed.push_back(
        item("Library/Leftover", CleanupCategory::orphans, std::string(head) + "Leftover"));
  }
  // The wallpaper head is a constant of its own beside the heads list, so it needs its own item in
  // the wallpaper category.
  headed.push_back(item("Library/Wallpaper", CleanupCategory::wallpaper,
                        std::string(ComposedTitles::wallpaperHead) + "Wallpaper"));
  // Copied rather than moved, because the headed items are read again for the Chinese pass below.
  items.insert(items.end(), headed.begin(), headed.end());

  language.setLanguage("en");
  for (const CleanableItem& entry : items) {
    SCOPED_TRACE(entry.path + " [" + std::string(rawValue(entry.category)) + "]");
    const auto lines = CleanupItemRowRules::description(entry, language.localizer, context);
    const auto tag = CleanupItemRowRules::statusTag(entry, language.localizer, context);
    // Every text a row can show is checked, including the refusal, the browser effect and the
    // tag's tip, since a fallback to the engine's wording could surface in any one of them.
    for (const std::string& text : {lines.title, lines.location, lines.refusal, lines.browserEffect,
                                    lines.whatItIs, tag.tip}) {
      EXPECT_FALSE(hasChinese(text)) << text;
    }
    // An empty title would pass the check for Chinese, so dropping the wording instead of
    // translating it has to fail here.
    EXPECT_FALSE(lines.title.empty());
  }
  // The Chinese rows keep the engine's own titles.
  language.setLanguage("zh-Hans");
  // Only the headed items are compared, because their titles were set by this test and are known
  // to be the engine's composed form.
  for (const CleanableItem& entry : headed) {
    EXPECT_EQ(CleanupItemRowRules::description(entry, language.localizer, context).title,
              entry.displayTitle);
  }
}

// The .trashinfo file decides the row: its Path line gives both the title and the location,
// whatever name the entry has inside the Trash. The path is percent-encoded, so
// "report%20final.txt" is shown as "report final.txt" although the entry is called "report
// 5F2C1A.txt".
TEST_F(CleanupRowLanguageTests, ATrashEntryIsNamedByWhereItCameFrom) {
  struct Case {
    const char* name;
    std::string entry;
    std::string info;
    std::string title;
    std::string location;
  };
  const std::string original = root / "home/Projects";
  const std::vector<Case> cases = {
      {"two entries of one name", "com.example.editor.2",
       "[Trash Info]\nPath=" + original + "/old/com.example.editor\n", "com.example.editor",
       "~/Projects/old/com.example.editor"},
      {"a clash renamed with a suffix", "report 5F2C1A.txt",
       "[Trash Info]\nPath=" + original + "/report%20final.txt\n", "report final.txt",
       "~/Projects/report final.txt"},
      {"a name another category explains", "pip", "[Trash Info]\nPath=" + original + "/pip\n",
       "pip", "~/Projects/pip"},
      {"no info file", "lonely", "", "lonely", "~/.local/share/Trash/files/lonely"},
  };
  language.setLanguage("en");
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // An empty info stands for a missing file. The row then falls back to the entry's own name and
    // its place inside the Trash.
    if (!entry.info.empty()) {
      // The info file carries the entry's full name plus ".trashinfo", and it is written before
      // the item is made and described, so that both steps find it.
      root.writeFile("home/.local/share/Trash/info/" + entry.entry + ".trashinfo", entry.info);
    }
    const CleanableItem trashed =
        item(".local/share/Trash/files/" + entry.entry, CleanupCategory::trash);
    const auto lines = CleanupItemRowRules::description(trashed, language.localizer, context);
    EXPECT_EQ(lines.title, entry.title);
    EXPECT_EQ(lines.location, entry.location);
    // The "pip" entry is the telling case: its name alone could bring up the explanation of
    // another category, but being in the Trash comes first.
    EXPECT_EQ(localizedWhatIsIt(trashed, language.localizer, context),
              language.localizer.string("cleanup.item.trash.what"))
        << "explained as a Trash entry";
  }
}

// Errors arrive as plain strings: an optional "App: " or "App · path: " lead, then a known code or
// prefix, sometimes followed by the path. The lead has to survive while the rest is translated.
// Where the path stands in both the lead and the tail, as with a changed item, the English text
// names it once.
TEST_F(CleanupRowLanguageTests, TheErrorsOfATrashRunAreSaidInTheInterfaceLanguage) {
  using TrashError = TrashExecutor::TrashError;
  // Used only as text inside the messages; nothing is created or looked up there.
  const std::string path = "/home/ada/Library/Caches/App";
  struct Case {
    std::string error;
    std::string english;
  };
  const std::vector<Case> cases = {
      {std::string(TrashError::rejectedByGate) + path,
       "Not cleaned: the check before the cleanup refused " + path},
      {"App: " + std::string(TrashError::missing) + path,
       "App: nothing exists at " + path + " any more"},
      {"App: " + std::string(TrashError::blocked) + path,
       "App: refused by the safety rules: " + path},
      {"App · " + path + ": " + std::string(TrashError::changed) + path,
       "App · " + path + ": it changed on disk after the preview, so it was left alone"},
      {"App · " + path + ": " + std::string(TrashExecutor::permissionDeniedCode),
       "App · " + path + ": No permission to move it to the Trash"},
      {"App · " + path + ": " + std::string(TrashExecutor::mountPointRefusal),
       "App · " + path +
           ": it is, or holds, the mount point of another file system, so it was left alone"},
      {"App · " + path + ": " + std::string(TrashExecutor::unsafeTrashRefusal),
       "App · " + path +
           ": the Trash's folders are links or open to other users, so nothing was removed from "
           "it"},
      {"App · " + path + ": " + std::string(TrashExecutorRemoval::tooDeepError),
       "App · " + path + ": its folders nest too deeply to remove it for good"},
      {"App · " + path + ": renameat2: Permission denied", "App · " + path + ": permission denied"},
      {"App · " + path + ": " + BrowserCleanupGuard::Refusal::running(BrowserBrand::chrome),
       "App · " + path +
           ": Chrome or one of its helpers is still running; quit it and "
           "scan again"},
      {"App · " + path + ": " + std::string(LiveOccupancy::temporaryEntryHeld),
       "App · " + path + ": a running program still uses it, so it was left alone"},
      {std::string(TrashExecutor::busyError),
       "Another cleanup was changing files at the same time; nothing was moved"},
      {"something else entirely", "something else entirely"},
  };
  for (const Case& entry : cases) {
    language.setLanguage("en");
    EXPECT_EQ(CleanupErrorL10n::localize(entry.error, language.localizer), entry.english);
    language.setLanguage("zh-Hans");
    const std::string chinese = CleanupErrorL10n::localize(entry.error, language.localizer);
    // An error nobody recognizes passes through unchanged in both languages. "something else
    // entirely" therefore equals its English text and must hold no Chinese, while each translated
    // error must hold some.
    EXPECT_EQ(hasChinese(chinese), entry.error != entry.english) << chinese;
  }
}

TEST_F(CleanupRowLanguageTests, ACountOfOneTakesTheSingularForm) {
  language.setLanguage("en");
  struct Case {
    const char* key;
    int count;
    std::string text;
  };
  // Only a count of exactly 1 takes the singular; 0 goes with the plural, as 2 does. A key that
  // has no singular text falls back to its plural instead of failing, which gives "1 paths".
  for (const Case& entry : std::vector<Case>{
           {"cleanup.done.compact_count", 1, "1 item cleaned"},
           {"cleanup.done.compact_count", 2, "2 items cleaned"},
           {"cleanup.done.compact_count", 0, "0 items cleaned"},
           {"cleanup.done.unprocessed", 1, "1 item was not cleaned"},
           {"cleanup.scan_found", 1, "1 item found"},
           {"cleanup.paths_count", 1, "1 paths"},  // no singular form: the plural stands
       }) {
    // The count is passed twice: once to choose the form and once as the argument that fills the
    // placeholder in the text.
    EXPECT_EQ(language.localizer.formatCounted(entry.key, entry.count, {entry.count}), entry.text)
        << entry.key << " " << entry.count;
  }
  language.setLanguage("zh-Hans");
  EXPECT_EQ(language.localizer.formatCounted("cleanup.done.compact_count", 1, {1}), "已清理 1 项");
}

}  // namespace
}  // namespace corvane
