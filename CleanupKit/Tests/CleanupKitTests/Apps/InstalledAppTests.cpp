/*
 * Checks how an installed application's value type derives its size state, equality, total,
 * display texts and icon path from its fields. Most tests build values through one helper that
 * fixes every field except the byte counts and the state, so a difference between two values comes
 * from those alone. The language tests share one app with enough related data for the split text,
 * and vary the stored setting or the preferred languages. The icon test writes bundle folders to a
 * temporary directory, because the path is looked up on disk.
 */
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <PlatformKit/PreferredLanguages.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

constexpr std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max();

// Leaving the state out hands nullopt to the constructor, which then picks the state from the two
// byte counts.
InstalledApp sized(std::uint64_t bytes, std::uint64_t relatedBytes,
                   std::optional<AppSizeState> state = std::nullopt) {
  return InstalledApp("Editor", "com.example.Editor", "/Applications/Editor.app", "1.0", bytes,
                      relatedBytes, false, true, state);
}

// Only two zero sizes count as pending; one byte on either side is enough for measured. A given
// state wins over the sizes, so 5 and 5 can still be partial.
TEST(InstalledAppTests, StateDefaultsFromTheSizesWhenNotGiven) {
  EXPECT_EQ(sized(0, 0).sizeState, AppSizeState::pending);
  EXPECT_EQ(sized(0, 1).sizeState, AppSizeState::measured);
  EXPECT_EQ(sized(1, 0).sizeState, AppSizeState::measured);
  EXPECT_EQ(sized(0, 0, AppSizeState::unavailable).sizeState, AppSizeState::unavailable);
  EXPECT_EQ(sized(5, 5, AppSizeState::partial).sizeState, AppSizeState::partial);
}

TEST(InstalledAppTests, EqualityTakesEveryFieldWhileTheIdentityIsThePath) {
  const InstalledApp measured = sized(10, 0, AppSizeState::measured);
  const InstalledApp partial = sized(10, 0, AppSizeState::partial);
  EXPECT_NE(measured, partial);
  EXPECT_EQ(measured.id(), partial.id());
  // The state derived from 10 bytes is measured, so this value equals the one that was given it
  // explicitly.
  EXPECT_EQ(measured, sized(10, 0));
  EXPECT_EQ(std::hash<InstalledApp>{}(measured), std::hash<InstalledApp>{}(sized(10, 0)));
  InstalledApp moved = measured;
  moved.path = "/Applications/Other.app";
  EXPECT_NE(moved.id(), measured.id());
  InstalledApp locked = measured;
  locked.canTrashAppBundle = false;
  EXPECT_NE(locked, measured);
}

TEST(InstalledAppTests, TotalSaturatesAndTextsClampToTheFormattersRange) {
  // A plain 64-bit sum would wrap to 0 here; the total stays at the maximum instead.
  EXPECT_EQ(sized(maxBytes, 1).totalBytes(), maxBytes);
  EXPECT_EQ(sized(1, maxBytes).totalBytes(), maxBytes);
  // This sum fits exactly, so the maximum is reached without any overflow.
  EXPECT_EQ(sized(maxBytes - 1, 1).totalBytes(), maxBytes);
  EXPECT_EQ(sized(3, 4).totalBytes(), 7u);
  const std::string largest = "9.22 EB";  // 9,223,372,036,854,775,807 bytes in file style
  EXPECT_EQ(sized(maxBytes, 1).formattedSize(), largest);
  EXPECT_EQ(sized(0, 0).formattedSize(), "Zero KB");
  EXPECT_EQ(sized(1'500'000, 0).formattedSize(), "1.5 MB");
  const auto parts = sized(maxBytes, maxBytes).formattedSizeComponents();
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->app, largest);
  EXPECT_EQ(parts->data, largest);
}

TEST(InstalledAppTests, SplitAppearsFromFiftyMebibytesOfRelatedData) {
  // The limit is 50 × 1,048,576 = 52,428,800 related bytes, inclusive. One byte less gives no
  // split at all, in either language.
  EXPECT_EQ(sized(1'000'000, 52'428'799).formattedSizeComponents(), std::nullopt);
  EXPECT_EQ(sized(1'000'000, 52'428'799).formattedSizeDetail(true), std::nullopt);
  EXPECT_EQ(sized(1'000'000, 52'428'799).formattedSizeDetail(false), std::nullopt);
  const InstalledApp large = sized(1'000'000, 52'428'800);
  // The limit is binary but the texts are decimal: 52,428,800 / 1,000,000 shows as 52.4 MB.
  EXPECT_EQ(large.formattedSizeComponents(), (InstalledApp::SizeComponents{"1 MB", "52.4 MB"}));
  EXPECT_EQ(large.formattedSizeDetail(true), "App 1 MB · Data 52.4 MB");
  EXPECT_EQ(large.formattedSizeDetail(false), "应用 1 MB · 数据 52.4 MB");
}

// Members are built in declaration order, and the defaults need both the folder and the
// notification center, so those two come first. The 60,000,000 related bytes lie above the split
// limit, so a text is always available to compare.
class InstalledAppLanguageTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  NotificationCenter notifications;
  UserDefaults defaults{root / "defaults.json", notifications};
  const InstalledApp large = sized(1'000'000, 60'000'000);
};

// Any stored value other than the two exact strings falls through to the preferred languages,
// where only the first one counts: fr-FR before en-US gives Chinese. That comparison ignores case,
// and an empty list gives Chinese.
TEST_F(InstalledAppLanguageTests, StoredLanguageDecidesOnlyWhenExactlyEnOrZhHans) {
  const std::string english = "App 1 MB · Data 60 MB";
  const std::string chinese = "应用 1 MB · 数据 60 MB";
  struct Case {
    std::optional<PropertyValue> stored;
    std::vector<std::string> preferred;
    std::string expected;
  };
  for (const auto& [stored, preferred, expected] : std::vector<Case>{
           {PropertyValue("en"), {"zh-CN"}, english},
           {PropertyValue("zh-Hans"), {"en-US"}, chinese},
           {PropertyValue("EN"), {"fr-FR"}, chinese},
           {PropertyValue("EN"), {"en-GB"}, english},
           {PropertyValue("system"), {"EN-us"}, english},
           {PropertyValue("system"), {}, chinese},
           {PropertyValue(true), {"en"}, english},
           {std::nullopt, {"en-GB", "zh-CN"}, english},
           {std::nullopt, {"fr-FR", "en-US"}, chinese},
           {std::nullopt, {}, chinese},
       }) {
    // The store outlives each row, so a row without a value has to remove the key or it would see
    // the value of the row before.
    if (stored) {
      ASSERT_TRUE(defaults.set(InstalledApp::languageDefaultsKey, *stored).hasValue());
    } else {
      ASSERT_TRUE(defaults.remove(InstalledApp::languageDefaultsKey).hasValue());
    }
    EXPECT_EQ(large.formattedSizeDetail(defaults, preferred), expected)
        << (preferred.empty() ? "(no languages)" : preferred.front());
  }
}

TEST_F(InstalledAppLanguageTests, LocaleEnvironmentDecidesWhenTheSettingIsSystem) {
  ASSERT_TRUE(defaults.set(InstalledApp::languageDefaultsKey, "system").hasValue());
  struct Case {
    std::map<std::string, std::string> environment;
    std::string expected;
  };
  for (const auto& [environment, expected] : std::vector<Case>{
           {{{"LANG", "en_GB.UTF-8"}}, "App 1 MB · Data 60 MB"},
           {{{"LANG", "fr_FR.UTF-8"}}, "应用 1 MB · 数据 60 MB"},
           {{{"LANGUAGE", "en_US:fr"}, {"LANG", "zh_CN.UTF-8"}}, "App 1 MB · Data 60 MB"},
           // "C", also when nothing is set, is the untranslated locale: English.
           {{{"LANG", "C.UTF-8"}}, "App 1 MB · Data 60 MB"},
           {{}, "App 1 MB · Data 60 MB"},
       }) {
    // Stands in for the process environment, so the result does not depend on the machine that
    // runs the test.
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      const auto found = environment.find(std::string(name));
      return found == environment.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_EQ(large.formattedSizeDetail(defaults, PreferredLanguages::fromEnvironment(lookup)),
              expected);
  }
}

TEST(InstalledAppTests, IconIsTheFileTheBundleNamesInXmlOrBinaryInfo) {
  const TemporaryDirectory root;
  const auto bundle = [&](const std::string& name, PropertyValue::Dictionary info,
                          PropertyList::Format format) {
    const std::string path = root.makeFolder(name + ".app/Contents/Resources");
    root.writeFile(name + ".app/Contents/Info.plist",
                   PropertyList::serialize(PropertyValue(std::move(info)), format).value());
    return InstalledApp(name, "com.example." + name, root / (name + ".app"), "1", 0, 0, false,
                        true);
  };
  const InstalledApp xml =
      bundle("Xml", {{"CFBundleIconFile", "AppIcon"}}, PropertyList::Format::xml);
  // The icon is written after the app value was built, so the lookup has to happen when the path
  // is asked for. A name without an extension gets .icns; logo.png below keeps its own.
  root.writeFile("Xml.app/Contents/Resources/AppIcon.icns", "icon");
  EXPECT_EQ(xml.iconFilePath(), root / "Xml.app/Contents/Resources/AppIcon.icns");

  const InstalledApp binary =
      bundle("Binary", {{"CFBundleIconFile", "logo.png"}}, PropertyList::Format::binary);
  root.writeFile("Binary.app/Contents/Resources/logo.png", "icon");
  EXPECT_EQ(binary.iconFilePath(), root / "Binary.app/Contents/Resources/logo.png");

  // No key, a missing file, a name that leaves the Resources folder, a value of another type.
  root.writeFile("secret.icns", "not an icon");
  // The Escape name climbs from Resources through Contents and the bundle to the root, where
  // secret.icns does exist. Only the rule that the icon stays inside Resources can refuse it, not
  // an absent file.
  for (const auto& [name, info] : std::vector<std::pair<std::string, PropertyValue::Dictionary>>{
           {"NoKey", {{"CFBundleName", "NoKey"}}},
           {"Missing", {{"CFBundleIconFile", "Gone"}}},
           {"Escape", {{"CFBundleIconFile", "../../../secret.icns"}}},
           {"Dots", {{"CFBundleIconFile", ".."}}},
           {"Number", {{"CFBundleIconFile", 7}}},
       }) {
    EXPECT_EQ(bundle(name, info, PropertyList::Format::xml).iconFilePath(), std::nullopt) << name;
  }
  EXPECT_EQ(InstalledApp("None", "x", root / "None.app", "1", 0, 0, false, true).iconFilePath(),
            std::nullopt);
}

}  // namespace
}  // namespace corvane
