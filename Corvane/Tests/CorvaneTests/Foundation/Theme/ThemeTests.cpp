/*
 * Checks the way from a stored setting to the colours of the interface. AppearanceController
 * combines the value under storedAppearanceKey with the desktop's preferences, and
 * CVThemeSingleton, built on the controller, turns the result into palette colours. The token
 * table and the palette are tested on their own first, then the controller and the theme against a
 * fake desktop. Signal spies count the changes, so a repeated or unrelated change has to stay
 * silent.
 */
#include <QSignalSpy>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/Theme/AppAppearance.hpp"
#include "Foundation/Theme/AppearanceController.hpp"
#include "Foundation/Theme/CVTheme.hpp"
#include "Foundation/Theme/CVThemePalette.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

// One row of the expected palette: the colours are 0xRRGGBB, with their opacities, from 0 to 1,
// held apart.
struct ExpectedToken {
  std::string name;
  std::uint32_t light;
  double lightAlpha;
  std::uint32_t dark;
  double darkAlpha;
};

// The design's table, in its order.
const std::vector<ExpectedToken> designTable = {
    {"content", 0xF7F8FB, 1, 0x202023, 1},
    {"surface", 0xFFFFFF, 1, 0x2C2C2E, 1},
    {"surfaceInset", 0xF0F2F6, 1, 0x363639, 1},
    {"surfaceSelected", 0x007AFF, 0.12, 0x0A84FF, 0.26},
    {"label", 0x000000, 0.88, 0xFFFFFF, 0.92},
    {"secondary", 0x3C3C43, 0.60, 0xFFFFFF, 0.72},
    {"tertiary", 0x3C3C43, 0.74, 0xFFFFFF, 0.64},
    {"border", 0xD1D1D6, 1, 0x48484A, 1},
    {"separator", 0x3C3C43, 0.18, 0x545458, 0.65},
    {"subtleBorder", 0x000000, 0.08, 0xFFFFFF, 0.16},
    {"cardTopHighlight", 0xFFFFFF, 0.72, 0xFFFFFF, 0.07},
    {"cardShadow", 0x000000, 0.035, 0x000000, 0.16},
    {"rowHover", 0x000000, 0.032, 0xFFFFFF, 0.055},
    {"accent", 0x007AFF, 1, 0x0A84FF, 1},
    {"success", 0x34C759, 1, 0x30D158, 1},
    {"warning", 0xFF9500, 1, 0xFF9F0A, 1},
    {"danger", 0xFF3B30, 1, 0xFF453A, 1},
    {"chart1", 0x007AFF, 1, 0x0A84FF, 1},
    {"chart2", 0x34C759, 1, 0x30D158, 1},
    {"chart3", 0xFF9500, 1, 0xFF9F0A, 1},
    {"chart4", 0xAF52DE, 1, 0xBF5AF2, 1},
    {"chart6", 0x8E8E93, 1, 0x98989D, 1},
    {"mint", 0x00C7BE, 1, 0x63E6E2, 1},
    {"red", 0xFF3B30, 1, 0xFF453A, 1},
    {"orange", 0xFF9500, 1, 0xFF9F0A, 1},
    {"blue", 0x007AFF, 1, 0x0A84FF, 1},
    {"cyan", 0x32ADE6, 1, 0x64D2FF, 1},
    {"purple", 0xAF52DE, 1, 0xBF5AF2, 1},
    {"green", 0x34C759, 1, 0x30D158, 1},
};

// Shifts each byte down and scales it to 0..1: 0x007AFF gives red 0, green 122 / 255 and blue 1.
// The opacity passes through unchanged.
Rgba rgba(std::uint32_t value, double alpha) {
  return Rgba{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0,
              alpha};
}

TEST(CVThemeTests, EveryTokenResolvesToItsLightAndDarkValue) {
  // The sizes must agree before the loop, which indexes both tables with the same number; this
  // also makes the order of the tokens part of the check.
  ASSERT_EQ(CVTheme::tokens.size(), designTable.size());
  for (std::size_t index = 0; index < designTable.size(); ++index) {
    const ExpectedToken& expected = designTable[index];
    const CVTheme::Token& token = CVTheme::tokens[index];
    EXPECT_EQ(token.name, expected.name);
    EXPECT_EQ(token.color.resolved(false), rgba(expected.light, expected.lightAlpha)) << token.name;
    EXPECT_EQ(token.color.resolved(true), rgba(expected.dark, expected.darkAlpha)) << token.name;
  }
  const Rgba selectedLight = CVTheme::surfaceSelected.resolved(false);
  // Spelled out as fractions, so these two values are checked without the rgba helper that built
  // the expectations above.
  EXPECT_EQ(selectedLight, (Rgba{0, 122 / 255.0, 1, 0.12}));
  EXPECT_EQ(CVTheme::surfaceSelected.resolved(true), (Rgba{10 / 255.0, 132 / 255.0, 1, 0.26}));
}

TEST(CVThemeTests, APaletteGivesTheTokensOfItsAppearanceAsColours) {
  CVThemePalette palette;
  EXPECT_EQ(palette.surfaceSelected(), QColor::fromRgbF(0, 122 / 255.f, 1, 0.12f));
  EXPECT_EQ(palette.token(QStringLiteral("chart6")), QColor(0x8E, 0x8E, 0x93));
  // The design table has no chart5; a name that is no token gives a transparent colour.
  EXPECT_EQ(palette.token(QStringLiteral("chart5")), QColor(Qt::transparent));
  QSignalSpy changed(&palette, &CVThemePalette::darkChanged);
  palette.setDark(true);
  // The second call changes nothing and must not signal again, hence a count of 1.
  palette.setDark(true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(palette.content(), QColor(0x20, 0x20, 0x23));
  EXPECT_EQ(palette.label(), QColor::fromRgbF(1, 1, 1, 0.92f));
}

TEST(AppAppearanceTests, OnlyExactRawValuesChooseAnAppearance) {
  EXPECT_EQ(appearanceFromStored("light"), AppAppearance::light);
  EXPECT_EQ(appearanceFromStored("dark"), AppAppearance::dark);
  // Matching is case-sensitive, and an unrecognized value falls back to system, the same result as
  // "system" itself.
  for (const char* other : {"Dark", "LIGHT", "", "sepia", "system"}) {
    EXPECT_EQ(appearanceFromStored(other), AppAppearance::system) << other;
  }
  constexpr auto cases = allCases<AppAppearance>();
  ASSERT_EQ(cases.size(), 3u);
  EXPECT_EQ(rawValue(cases[0]), "system");
  EXPECT_EQ(rawValue(cases[1]), "light");
  EXPECT_EQ(rawValue(cases[2]), "dark");
  // The steps form a ring, system to light to dark and back to system, in the order of the cases
  // above.
  EXPECT_EQ(nextAppearance(AppAppearance::system), AppAppearance::light);
  EXPECT_EQ(nextAppearance(AppAppearance::light), AppAppearance::dark);
  EXPECT_EQ(nextAppearance(AppAppearance::dark), AppAppearance::system);
  EXPECT_EQ(titleKey(AppAppearance::system), "settings.appearance_system");
  EXPECT_EQ(titleKey(AppAppearance::dark), "settings.appearance_dark");
}

// The tests create their controllers as locals, so these are destroyed before the defaults,
// notifications and desktop that the fixture holds.
class AppearanceControllerTests : public ::testing::Test {
 protected:
  // Writes to the defaults without telling the controller, which has to notice by itself. A failed
  // assertion here leaves this helper but not the calling test.
  void store(const std::string& appearance) {
    ASSERT_TRUE(fixture.defaults.set(storedAppearanceKey, appearance).hasValue());
  }

  testing::LanguageFixture fixture;
  testing::FakeDesktopAppearance desktop;
};

TEST_F(AppearanceControllerTests, TheStoredChoiceDecidesAndSystemFollowsTheDesktopLive) {
  AppearanceController controller(fixture.defaults, fixture.notifications, desktop);
  QSignalSpy darkChanged(&controller, &AppearanceController::darkChanged);
  EXPECT_EQ(controller.appearance(), AppAppearance::system);
  EXPECT_FALSE(controller.isDark());

  desktop.setPrefersDark(true);
  EXPECT_TRUE(controller.isDark());
  store("light");
  EXPECT_FALSE(controller.isDark());
  store("dark");
  EXPECT_TRUE(controller.isDark());
  // Three flips so far: the desktop turns dark, "light" overrides it, and "dark" turns the
  // interface back.
  EXPECT_EQ(darkChanged.count(), 3);

  // From dark to system while the desktop is dark: the interface stays dark...
  store("system");
  EXPECT_TRUE(controller.isDark());
  EXPECT_EQ(darkChanged.count(), 3);
  // ...and turns light with the desktop.
  desktop.setPrefersDark(false);
  EXPECT_FALSE(controller.isDark());
  EXPECT_EQ(darkChanged.count(), 4);

  store("Dark");  // not a raw value: system
  // The desktop was last set to light, so falling back to system gives a light interface.
  EXPECT_EQ(controller.appearance(), AppAppearance::system);
  EXPECT_FALSE(controller.isDark());
}

TEST_F(AppearanceControllerTests, TheThemeSingletonRecoloursWithTheApplication) {
  AppearanceController controller(fixture.defaults, fixture.notifications, desktop);
  CVThemeSingleton theme(controller);
  QSignalSpy appearanceChanged(&theme, &CVThemeSingleton::appearanceChanged);
  EXPECT_EQ(theme.surface(), QColor(Qt::white));
  store("dark");
  EXPECT_EQ(theme.surface(), QColor(0x2C, 0x2C, 0x2E));
  EXPECT_EQ(theme.appearance(), QStringLiteral("dark"));
  EXPECT_EQ(appearanceChanged.count(), 1);
  // A write to another key must not recolour the theme: the count stays at the 1 from the change
  // to dark.
  ASSERT_TRUE(fixture.defaults.set("unrelated.key", 1).hasValue());
  EXPECT_EQ(appearanceChanged.count(), 1);
}

TEST_F(AppearanceControllerTests, IncreasedContrastFollowsTheDesktopIntoTheTheme) {
  // Set before the controller exists, so the first expectation shows that the starting value is
  // read, not just later changes.
  desktop.setPrefersHighContrast(true);
  AppearanceController controller(fixture.defaults, fixture.notifications, desktop);
  CVThemeSingleton theme(controller);
  EXPECT_TRUE(theme.increasedContrast());
  QSignalSpy changed(&theme, &CVThemePalette::accessibilityChanged);
  desktop.setPrefersHighContrast(false);
  EXPECT_FALSE(controller.increasedContrast());
  EXPECT_FALSE(theme.increasedContrast());
  EXPECT_EQ(changed.count(), 1);
  // A change of the colour scheme alone leaves the contrast alone.
  desktop.setPrefersDark(true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(theme.reduceMotion());
  EXPECT_FALSE(theme.reduceTransparency());
}

TEST_F(AppearanceControllerTests, ReducedMotionFollowsTheDesktopIntoTheTheme) {
  desktop.setPrefersReducedMotion(true);
  AppearanceController controller(fixture.defaults, fixture.notifications, desktop);
  CVThemeSingleton theme(controller);
  EXPECT_TRUE(theme.reduceMotion());
  // The spy watches the controller's own signal for motion, which must stay silent for the
  // contrast change below; the count therefore remains 1.
  QSignalSpy changed(&controller, &AppearanceController::reduceMotionChanged);
  desktop.setPrefersReducedMotion(false);
  EXPECT_FALSE(theme.reduceMotion());
  desktop.setPrefersHighContrast(true);
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace corvane
