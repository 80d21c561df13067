// The software page's value types: size tiers, tier groups, list orders and assistant previews.
#include <cstdint>

#include <gtest/gtest.h>

#include <CleanupKit/Uninstall/SoftwareAIPreviewAction.hpp>
#include <CleanupKit/Uninstall/SoftwareListKind.hpp>
#include <CleanupKit/Uninstall/SoftwareSort.hpp>
#include <CleanupKit/Uninstall/SoftwareTierGroup.hpp>

namespace corvane {
namespace {

// The limits are powers of 1024 although the labels say GB and MB: 10 × 1024³ = 10737418240, 1024³
// = 1073741824 and 100 × 1024² = 104857600. Each limit belongs to the larger tier, so one byte
// less falls into the next tier down.
TEST(SoftwareModelTests, TiersChangeExactlyAtTheirLimits) {
  const std::vector<std::pair<std::uint64_t, SoftwareSizeTier>> cases = {
      {UINT64_MAX, SoftwareSizeTier::major},     {10'737'418'240, SoftwareSizeTier::major},
      {10'737'418'239, SoftwareSizeTier::large}, {1'073'741'824, SoftwareSizeTier::large},
      {1'073'741'823, SoftwareSizeTier::medium}, {104'857'600, SoftwareSizeTier::medium},
      {104'857'599, SoftwareSizeTier::light},    {0, SoftwareSizeTier::light},
  };
  for (const auto& [bytes, tier] : cases) {
    EXPECT_EQ(tierFor(bytes), tier) << bytes;
  }
  // The enumerators run from largest to smallest, so ascending order puts the largest tier first.
  EXPECT_LT(SoftwareSizeTier::major, SoftwareSizeTier::light);
  EXPECT_EQ(title(SoftwareSizeTier::major), "重大占用");
  EXPECT_EQ(subtitle(SoftwareSizeTier::major), "≥ 10 GB · 多为游戏/大包开发工具");
  EXPECT_EQ(subtitle(SoftwareSizeTier::medium), "100 MB～1 GB");
}

TEST(SoftwareModelTests, ATierTotalSaturatesInsteadOfWrapping) {
  const auto measured = [](std::uint64_t bytes, std::uint64_t related) {
    return InstalledApp("A", "a", "/Applications/A.app", "1", bytes, related, false, true);
  };
  const SoftwareTierGroup plain{SoftwareSizeTier::light, {measured(1000, 24), measured(2000, 0)}};
  // Related bytes count towards the total: (1000 + 24) + (2000 + 0) = 3024.
  EXPECT_EQ(plain.totalBytes(), 3024u);
  EXPECT_EQ(plain.formattedTotal(), "3 KB");
  EXPECT_EQ(plain.id(), "light");

  // Plain 64-bit addition would turn UINT64_MAX + 1 into 0 and leave a group total of 20000000000.
  // The sum therefore has to stop at the maximum both within one application and across the group.
  const SoftwareTierGroup saturated{SoftwareSizeTier::major,
                                    {measured(UINT64_MAX, 1), measured(20'000'000'000, 0)}};
  EXPECT_EQ(saturated.totalBytes(), UINT64_MAX);
  // 9.22 EB matches 2^63 − 1 bytes, the signed 64-bit maximum, while the unclamped total would be
  // about 18.4 EB.
  EXPECT_EQ(saturated.formattedTotal(), "9.22 EB");  // clamped to the formatter's range
  EXPECT_EQ(SoftwareTierGroup{}.totalBytes(), 0u);
}

TEST(SoftwareModelTests, OrdersAndListsKeepTheirRawValues) {
  EXPECT_EQ(rawValue(SoftwareSort::sizeDesc), "sizeDesc");
  EXPECT_EQ(fromRaw<SoftwareSort>("nameAsc"), SoftwareSort::nameAsc);
  // Raw values match by exact case, and unknown text gives no value instead of a default.
  EXPECT_EQ(fromRaw<SoftwareSort>("NameAsc"), std::nullopt);
  EXPECT_EQ(title(SoftwareSort::sizeDesc), "体积");
  EXPECT_EQ(title(SoftwareSort::nameAsc), "名称");
  EXPECT_EQ(allCases<SoftwareListKind>()[1], SoftwareListKind::cli);
  EXPECT_EQ(fromRaw<SoftwareListKind>("cli"), SoftwareListKind::cli);
  EXPECT_EQ(allCases<SoftwareSizeTier>()[0], SoftwareSizeTier::major);
  EXPECT_EQ(fromRaw<SoftwareSizeTier>("huge"), std::nullopt);
}

TEST(SoftwareModelTests, PreviewActionsAreEqualOnlyWithTheSameIdentifierOrNone) {
  const SoftwareAIPreviewAction action{"Remove", "/Applications/A.app", std::nullopt, "big"};
  SoftwareAIPreviewAction withEmptyID = action;
  withEmptyID.bundleID = std::string();
  SoftwareAIPreviewAction otherReason = action;
  otherReason.reason = "old";
  EXPECT_EQ(action, action);
  EXPECT_NE(action, withEmptyID);  // an empty identifier is still one
  EXPECT_NE(action, otherReason);
  // The id is the path alone, so actions that compare unequal can still share one.
  EXPECT_EQ(action.id(), "/Applications/A.app");
}

}  // namespace
}  // namespace corvane
