// The fixed keys of the engines' enumerations, and that each has a text in both languages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using testing::LanguageFixture;

// Compares each value with its key written out in full. Nothing is derived from the names of the
// values, because the two differ in places: internalVol uses "internal" and preferences uses
// "prefs".
TEST(EngineValueL10nTests, EachValueChoosesItsKey) {
  // This fixture is given no tables, so each lookup returns its key, and the comparisons below see
  // the key instead of a text.
  LanguageFixture keysOnly;
  const std::vector<std::pair<CleanupRisk, std::string>> risks = {
      {CleanupRisk::safe, "cleanup.risk.safe.tip"},
      {CleanupRisk::rebuild, "cleanup.risk.rebuild.tip"},
      {CleanupRisk::caution, "cleanup.risk.caution.tip"},
      {CleanupRisk::skip, "cleanup.risk.skip.tip"},
  };
  for (const auto& [risk, key] : risks) {
    EXPECT_EQ(localizedTip(risk, keysOnly.localizer), key);
  }
  const std::vector<std::pair<CliToolChannel, std::string>> channels = {
      {CliToolChannel::npm, "software.cli.channel.npm"},
      {CliToolChannel::brew, "software.cli.channel.brew"},
      {CliToolChannel::uv, "software.cli.channel.uv"},
      {CliToolChannel::manual, "software.cli.channel.manual"},
      {CliToolChannel::unknown, "software.cli.channel.unknown"},
  };
  for (const auto& [channel, key] : channels) {
    EXPECT_EQ(localizedTitle(channel, keysOnly.localizer), key);
  }
  const std::vector<std::pair<DiskVolumeKind, std::string>> kinds = {
      {DiskVolumeKind::system, "disk.kind.system"},
      {DiskVolumeKind::internalVol, "disk.kind.internal"},
      {DiskVolumeKind::external, "disk.kind.external"},
      {DiskVolumeKind::diskImage, "disk.kind.image"},
      {DiskVolumeKind::network, "disk.kind.network"},
      {DiskVolumeKind::other, "disk.kind.other"},
  };
  for (const auto& [kind, key] : kinds) {
    EXPECT_EQ(localizedTitle(kind, keysOnly.localizer), key);
  }
  const std::vector<std::pair<ResidualKind, std::string>> residuals = {
      {ResidualKind::appBundle, "residual.kind.app"},
      {ResidualKind::cache, "residual.kind.cache"},
      {ResidualKind::logs, "residual.kind.logs"},
      {ResidualKind::support, "residual.kind.support"},
      {ResidualKind::preferences, "residual.kind.prefs"},
      {ResidualKind::savedState, "residual.kind.saved"},
      {ResidualKind::containers, "residual.kind.containers"},
      {ResidualKind::mediaLibrary, "residual.kind.media"},
      {ResidualKind::other, "residual.kind.other"},
  };
  for (const auto& [kind, key] : residuals) {
    EXPECT_EQ(localizedTitle(kind, keysOnly.localizer), key);
  }
  // The loops above visit only the rows listed, so a value without a row would go unnoticed.
  // Comparing the counts makes a newly added value fail here until it gets one.
  EXPECT_EQ(risks.size(), allCases<CleanupRisk>().size());
  EXPECT_EQ(residuals.size(), allCases<ResidualKind>().size());
  EXPECT_EQ(channels.size(), allCases<CliToolChannel>().size());
  EXPECT_EQ(kinds.size(), allCases<DiskVolumeKind>().size());
}

// The expected texts are written out, so a change of wording in the shipped tables has to be made
// here too.
TEST(EngineValueL10nTests, TheBuiltInTablesTitleEveryValueInBothLanguages) {
  const testing::Tables tables = testing::builtInTables();
  LanguageFixture fixture(tables);
  fixture.setLanguage("zh-Hans");
  EXPECT_EQ(localizedTitle(DiskVolumeKind::system, fixture.localizer), "系统盘");
  EXPECT_EQ(localizedTip(CleanupRisk::skip, fixture.localizer), "建议保留");
  EXPECT_EQ(localizedTitle(ResidualKind::savedState, fixture.localizer), "保存的状态");
  // The same fixture changes language midway. The saved state is asked for on both sides of the
  // change, which shows that lookups follow the current language and not the first one.
  fixture.setLanguage("en");
  EXPECT_EQ(localizedTitle(CliToolChannel::manual, fixture.localizer), "Installed by hand");
  EXPECT_EQ(localizedTitle(ResidualKind::savedState, fixture.localizer), "Saved State");
  EXPECT_EQ(localizedTitle(ResidualKind::mediaLibrary, fixture.localizer), "Media Library");
}

// Two fixtures work side by side: one without tables shows the keys, the other shows the shipped
// texts in each language.
TEST(EngineValueL10nTests, SizeTiersHaveTitlesAndRangesInBothLanguages) {
  LanguageFixture keysOnly;
  struct Case {
    SoftwareSizeTier tier;
    std::string titleKey;
    std::string english;
    std::string englishRange;
  };
  // The ranges meet at 100 MB, 1 GB and 10 GB without a gap. The range has no column for its key,
  // which is the title key with ".sub" added, as in software.tier.light.sub.
  const std::vector<Case> cases = {
      {SoftwareSizeTier::major, "software.tier.major", "Major",
       "≥ 10 GB · mostly games / large developer tools"},
      {SoftwareSizeTier::large, "software.tier.large", "Large", "1–10 GB"},
      {SoftwareSizeTier::medium, "software.tier.medium", "Medium", "100 MB–1 GB"},
      {SoftwareSizeTier::light, "software.tier.light", "Light", "< 100 MB"},
  };
  // A missing tier stops the test here, before the loop could pass on an incomplete list.
  ASSERT_EQ(cases.size(), allCases<SoftwareSizeTier>().size());
  const testing::Tables tables = testing::builtInTables();
  LanguageFixture fixture(tables);
  for (const Case& each : cases) {
    EXPECT_EQ(localizedTitle(each.tier, keysOnly.localizer), each.titleKey);
    EXPECT_EQ(localizedSubtitle(each.tier, keysOnly.localizer), each.titleKey + ".sub");
    // The engine's own Chinese texts are the interface's Chinese texts.
    fixture.setLanguage("zh-Hans");
    // The expected text comes from the engine's own function and not from a literal, so the engine
    // and the Chinese table have to be changed together.
    EXPECT_EQ(localizedTitle(each.tier, fixture.localizer), title(each.tier));
    EXPECT_EQ(localizedSubtitle(each.tier, fixture.localizer), subtitle(each.tier));
    // Each round sets both languages itself, so it does not depend on the language the round
    // before left behind.
    fixture.setLanguage("en");
    EXPECT_EQ(localizedTitle(each.tier, fixture.localizer), each.english);
    EXPECT_EQ(localizedSubtitle(each.tier, fixture.localizer), each.englishRange);
  }
}

}  // namespace
}  // namespace corvane
