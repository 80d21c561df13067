/*
 * Checks the stored strings and default selection of ResidualKind, then the ResidualItem rows
 * built on them. A row takes a kind, an optional requested selection and an optional retention
 * reason, and the tests check how these settle whether it is selected. The last test treats rows
 * as plain values that are copied, changed, compared and hashed.
 */
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Uninstall/ResidualItem.hpp>

namespace corvane {
namespace {

TEST(ResidualItemTests, KindsRoundTripExactlyTheirNineRawValues) {
  const std::vector<std::pair<ResidualKind, std::string>> kinds = {
      {ResidualKind::appBundle, "应用程序"},
      {ResidualKind::cache, "缓存"},
      {ResidualKind::logs, "日志"},
      {ResidualKind::support, "支持文件"},
      {ResidualKind::preferences, "偏好设置"},
      {ResidualKind::savedState, "保存的状态"},
      {ResidualKind::containers, "容器"},
      {ResidualKind::mediaLibrary, "媒体库"},
      {ResidualKind::other, "其他"},
  };
  // Stops the test when a kind has been added without a row above, which the loop could not
  // notice.
  ASSERT_EQ(kinds.size(), allCases<ResidualKind>().size());
  for (const auto& [kind, raw] : kinds) {
    EXPECT_EQ(rawValue(kind), raw);
    EXPECT_EQ(fromRaw<ResidualKind>(raw), kind);
    EXPECT_EQ(defaultSelected(kind), kind == ResidualKind::appBundle) << raw;
  }
  // Near misses give nothing instead of the closest kind: 其它, for one, differs from 其他 in a single
  // character.
  for (const char* other : {"", "appBundle", "缓存 ", "Cache", "其它"}) {
    EXPECT_EQ(fromRaw<ResidualKind>(other), std::nullopt) << other;
  }
}

TEST(ResidualItemTests, ARetentionReasonAlwaysClearsTheSelection) {
  struct Case {
    ResidualKind kind;
    std::optional<bool> requested;
    std::optional<std::string> reason;
    bool selected;
  };
  // Without a request the kind decides; a request overrides the kind, and a reason overrides both,
  // so containers requested with true still ends up unselected.
  for (const Case& check : std::vector<Case>{
           {ResidualKind::appBundle, std::nullopt, std::nullopt, true},
           {ResidualKind::cache, std::nullopt, std::nullopt, false},
           {ResidualKind::cache, true, std::nullopt, true},
           {ResidualKind::appBundle, false, std::nullopt, false},
           {ResidualKind::containers, true, "container_shared", false},
           {ResidualKind::appBundle, std::nullopt, "container_in_use", false},
       }) {
    const ResidualItem item("id", "/h/Library/Caches/com.example.app", check.kind, 1,
                            check.requested, "note", check.reason);
    EXPECT_EQ(item.isSelected, check.selected) << rawValue(check.kind);
    EXPECT_EQ(item.canSelect(), !check.reason.has_value());
    EXPECT_EQ(item.name(), "com.example.app");
  }
}

TEST(ResidualItemTests, EveryFieldTakesPartInEqualityAndHashing) {
  const ResidualItem base("A", "/h/x", ResidualKind::cache, 1'500'000, std::nullopt, "n");
  EXPECT_EQ(base.formattedSize(), "1.5 MB");
  // Sizes above INT64_MAX are shown as INT64_MAX, so the largest unsigned value cannot turn
  // negative in the text.
  EXPECT_EQ(ResidualItem("A", "/h/x", ResidualKind::other, UINT64_MAX, false, "n").formattedSize(),
            ResidualItem("A", "/h/x", ResidualKind::other, INT64_MAX, false, "n").formattedSize());

  // Each copy changes one field of base, so a field left out of the comparison fails at its own
  // index.
  std::vector<ResidualItem> variants(7, base);
  variants[0].id = "B";
  variants[1].path = "/h/y";
  variants[2].kind = ResidualKind::logs;
  variants[3].bytes = 2;
  variants[4].isSelected = true;
  variants[5].note = "m";
  variants[6].retentionReason = "container_unverified";
  std::unordered_set<ResidualItem> distinct = {base};
  for (const ResidualItem& variant : variants) {
    EXPECT_NE(variant, base);
    distinct.insert(variant);
  }
  EXPECT_EQ(distinct.size(), variants.size() + 1);
  EXPECT_TRUE(distinct.contains(ResidualItem(base)));
}

}  // namespace
}  // namespace corvane
