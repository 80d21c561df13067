// The failure-text table: how a failure string splits into code and path, which rows keep the
// path, the path check and the existence check, over real files in a temporary folder.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/Software/UninstallErrorText.hpp"

namespace corvane {
namespace {

using UninstallErrorText::Entry;

// Feeds failure strings to the table and checks the message key, the path kept for display and the
// path offered for revealing. A row flows from its failure text through entries() to a single
// built entry, which is compared field by field. A path passes two separate gates: its form and
// its code decide whether it is kept, and its presence on disk decides whether it can be revealed.
// The remaining tests cover the numbering of entries, the size of the key list and the existence
// check by itself.
struct Case {
  std::string failure;
  std::string key;
  std::optional<std::string> path;
  bool revealable = false;
};

TEST(UninstallErrorTextTests, CodesSplitAtTheFirstColonAndKeepOnlyCleanPaths) {
  const testing::TemporaryDirectory root;
  const std::string bundle = root.makeFolder("Applications/Foo.app");
  // The target is never created, so only a check that does not follow links can find this path.
  const std::string link = root.makeLink("dangling", root / "nowhere");
  // Nothing is made here: the path is well formed and is kept, but it cannot be revealed.
  const std::string gone = root / "gone";
  // The split is at the first colon, ASCII or full-width, so "uninstall_missing:/a:b:c" keeps
  // "/a:b:c", while a doubled colon leaves ":/…", which is not absolute and is dropped. Paths with
  // a leading double slash, control characters, a zero-width space or invalid UTF-8 are dropped
  // too, yet the message key survives. Some codes, such as "timeout", drop even a good path. Rows
  // without a fourth value expect nothing to reveal.
  const std::vector<Case> cases = {
      {"uninstall_missing:" + bundle, "uninstall.error.missing", bundle, true},
      {"路径不存在：" + bundle, "uninstall.error.missing", bundle, true},
      {"路径不存在:" + bundle, "uninstall.error.missing", bundle, true},
      {"uninstall_missing:/a:b:c", "uninstall.error.missing", "/a:b:c"},
      {"uninstall_missing::" + bundle, "uninstall.error.missing", std::nullopt},
      {"uninstall_missing://server/share", "uninstall.error.missing", std::nullopt},
      {"uninstall_missing:/a\tb", "uninstall.error.missing", std::nullopt},
      {"uninstall_missing:/a\nb", "uninstall.error.missing", std::nullopt},
      {"uninstall_missing:/a\u200Bb", "uninstall.error.missing", std::nullopt},
      {"uninstall_missing:/a\xFF", "uninstall.error.missing", std::nullopt},
      {"uninstall_missing:relative/path", "uninstall.error.missing", std::nullopt},
      {"uninstall_missing", "uninstall.error.missing", std::nullopt},
      {"uninstall_missing:", "uninstall.error.missing", std::nullopt},
      {"uninstall_missing:" + gone, "uninstall.error.missing", gone, false},
      {"uninstall_cross_volume:" + bundle, "uninstall.error.cross_volume", bundle, true},
      {"uninstall_link_manual:" + link, "uninstall.error.link_manual", link, true},
      {"resource_mutation_busy:" + bundle, "aitools.reason.resource_mutation_busy", std::nullopt},
      {"timeout:" + bundle, "uninstall.error.timed_out", std::nullopt},
      {"command_failed:" + bundle, "uninstall.error.command_failed", std::nullopt},
      {"cli_data_preserved_program_failed:" + bundle, "uninstall.error.cli_data_preserved",
       std::nullopt},
      {"uninstall_data_preserved:" + bundle, "uninstall.error.data_preserved", bundle, true},
      {"uninstall_package_set_changed:" + bundle, "uninstall.error.package_set_changed", bundle,
       true},
      {"uninstall_app_not_installed:" + bundle, "uninstall.error.app_not_installed", bundle, true},
      {"ai_cleanup_in_use:" + bundle, "aitools.reason.in_use", bundle, true},
      {"uninstall_helper_root_required", "uninstall.error.helper_unavailable", std::nullopt},
      {"uninstall_helper_caller_invalid", "uninstall.error.helper_safety", std::nullopt},
      {"brew_missing", "uninstall.error.command_not_found", std::nullopt},
      {"command_disk_full", "uninstall.error.disk_full", std::nullopt},
      {"安全策略拒绝：" + bundle, "cli.uninstall.err.blocked", bundle, true},
      {"移入废纸篓超时（可能在等系统授权），结果未知按失败处理：" + bundle,
       "uninstall.error.timed_out", bundle, true},
      // Unknown: empty code, other case, unknown prefixes, other texts.
      {":" + bundle, "uninstall.error.unknown", std::nullopt},
      {"", "uninstall.error.unknown", std::nullopt},
      {"UNINSTALL_MISSING:" + bundle, "uninstall.error.unknown", std::nullopt},
      {"uninstall_foo:" + bundle, "uninstall.error.unknown", std::nullopt},
      {"uninstall_helper_foo", "uninstall.error.unknown", std::nullopt},
      {"ai_cleanup_x:" + bundle, "uninstall.error.unknown", std::nullopt},
      {" uninstall_missing", "uninstall.error.unknown", std::nullopt},
      {"路径身份已变化，已拒绝清理：" + bundle, "uninstall.error.unknown", std::nullopt},
      {"Operation not permitted", "uninstall.error.unknown", std::nullopt},
  };
  for (const Case& item : cases) {
    // Each failure is passed in a call of its own and must give exactly one entry, even when the
    // text is empty.
    const std::vector<Entry> built = UninstallErrorText::entries({item.failure});
    // A fatal check, since the lines below index the first entry.
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].messageKey, item.key) << item.failure;
    EXPECT_EQ(built[0].path, item.path) << item.failure;
    // When revealable, the reveal path must equal the kept path; otherwise it must be absent, even
    // if the path itself is still shown.
    EXPECT_EQ(built[0].revealPath, item.revealable ? item.path : std::nullopt) << item.failure;
  }
}

TEST(UninstallErrorTextTests, IdsCountFromZeroInEveryCall) {
  const std::vector<std::string> failures = {"timeout", "bogus", "cancelled"};
  // The second call would start at 3 if the numbering were shared between calls.
  for (int call = 0; call < 2; ++call) {
    const std::vector<Entry> built = UninstallErrorText::entries(failures);
    ASSERT_EQ(built.size(), 3u);
    for (std::size_t index = 0; index < built.size(); ++index) {
      EXPECT_EQ(built[index].id, static_cast<std::int64_t>(index));
    }
    // An unknown failure keeps its place between the known ones, so ids match positions in the
    // input.
    EXPECT_EQ(built[1].messageKey, "uninstall.error.unknown");
  }
}

TEST(UninstallErrorTextTests, TheTableNamesEachKeyOnce) {
  // Several codes may share one key, so a new code changes this count only when it brings a new
  // key.
  const std::vector<std::string> keys = UninstallErrorText::messageKeys();
  // 98 codes share 87 keys; the fallback makes 88.
  EXPECT_EQ(keys.size(), 88u);
  EXPECT_TRUE(std::find(keys.begin(), keys.end(), "uninstall.error.unknown") != keys.end());
}

TEST(UninstallErrorTextTests, TheExistenceCheckUsesTheLinkItself) {
  const testing::TemporaryDirectory root;
  const std::string link = root.makeLink("dangling", root / "nowhere");
  // The link comes back as given, not resolved to its target.
  EXPECT_EQ(UninstallErrorText::existingPath(link), link);
  EXPECT_EQ(UninstallErrorText::existingPath(root / "nowhere"), std::nullopt);
  // A relative path is refused, as its meaning would depend on the working directory.
  EXPECT_EQ(UninstallErrorText::existingPath("relative"), std::nullopt);
}

}  // namespace
}  // namespace corvane
