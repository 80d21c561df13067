// The settings page's general, scan permission and about state over temporary defaults, a
// scripted login item, a logged menu bar item and a fixed monitor reading.
#include <QSignalSpy>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Network/NetworkUsageSampler.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Tests/CorvaneTests/Views/LiveReadings/LiveReadingsSample.hpp"
#include "Views/Settings/SettingsGeneralRules.hpp"
#include "Views/Settings/SettingsPageModel.hpp"

namespace corvane {
namespace {

namespace Rules = SettingsGeneralRules;
using namespace std::chrono_literals;

// Drives a SettingsPageModel through an environment of lambdas that read and record into this
// fixture's fields. A test sets the fields, builds the page from environment(), calls the page,
// and then checks the recorded calls and the stored defaults. The lambdas capture the fixture and
// read its fields when called, so a change to loginStatus, trayAvailable or panelShown after the
// page exists is seen the next time the page asks. The texts and publicAddressAvailable are copied
// while the environment is built and have to be set before that.
class SettingsPageModelTests : public ::testing::Test {
 protected:
  SettingsPageEnvironment environment() {
    SettingsPageEnvironment made;
    made.defaults = &defaults;
    made.notifications = &notifications;
    made.systemLanguage = [this] { return systemLanguage; };
    made.loginStatus = [this] { return loginStatus; };
    // Logs the request, moves loginStatus on to statusAfterRequest and only then returns
    // launchResult. Status and result are scripted apart, so a test can let the request report one
    // thing and the later status another.
    made.setLaunchAtLogin = [this](bool enabled) {
      launchRequests.push_back(enabled);
      loginStatus = statusAfterRequest;
      return launchResult;
    };
    // Reads the stored key at the moment of the call, which shows whether the page installs before
    // or after it stores. An absent key is logged as true.
    made.setMenuBarInstalled = [this](bool installed) {
      installs.push_back(installed);
      storedWhenInstalling.push_back(defaults.boolean(Rules::menuBarEnabledKey).valueOr(true));
    };
    made.refreshMenuBar = [this] { ++menuBarRefreshes; };
    made.menuBarPanelShown = [this] { return panelShown; };
    made.toggleMenuBarPanel = [this] { ++panelToggles; };
    // Counts each question as well as answering it, so a test can prove when the page does not
    // ask.
    made.trayAvailable = [this] {
      ++trayChecks;
      return trayAvailable;
    };
    made.snapshot = [] { return testing::liveReadingsSample(); };
    // A fixed time one second past the sample's, so every call gives the preview the same moment
    // to work from.
    made.now = [] { return testing::liveReadingsSampleTime + 1s; };
    made.publicAddressAvailable = publicAddressAvailable;
    made.applyPublicIPLookup = [this](bool enabled) { appliedLookups.push_back(enabled); };
    made.version = version;
    made.supportEmail = supportEmail;
    made.website = website;
    made.queue = &queue;
    return made;
  }

  testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  // Members are built in the order they are declared, and this one takes the folder and the
  // notification center, so both must stay above it. On the way out it is destroyed before them.
  UserDefaults defaults{folder / "defaults.json", notifications};
  MainQueue queue{std::make_shared<SystemClock>()};
  AppLanguage systemLanguage = AppLanguage::chinese;
  LaunchAtLoginStatus loginStatus = LaunchAtLoginStatus::notRegistered;
  LaunchAtLoginStatus statusAfterRequest = LaunchAtLoginStatus::notRegistered;
  LaunchAtLoginResult launchResult;
  std::vector<bool> launchRequests;
  std::vector<bool> installs;
  std::vector<bool> storedWhenInstalling;
  int menuBarRefreshes = 0;
  bool panelShown = false;
  int panelToggles = 0;
  bool trayAvailable = true;
  int trayChecks = 0;
  bool publicAddressAvailable = true;
  std::vector<bool> appliedLookups;
  std::string version = "1.4.0";
  std::string supportEmail;
  std::string website;
};

TEST_F(SettingsPageModelTests, MenuBarSwitchInstallsThenStores) {
  SettingsPageModel page(environment());
  EXPECT_TRUE(page.showMenuBar());
  EXPECT_TRUE(installs.empty()) << "opening the page changes nothing";

  page.setShowMenuBar(false);
  // Repeating the choice already shown is no request: three calls leave two entries in installs.
  page.setShowMenuBar(false);
  page.setShowMenuBar(true);
  EXPECT_EQ(installs, (std::vector<bool>{false, true}));
  // Each request ran while the key still held the previous choice.
  EXPECT_EQ(storedWhenInstalling, (std::vector<bool>{true, false}));
  // The fallback is the opposite of the expected value, so a key that was never written fails the
  // check instead of passing by default.
  EXPECT_EQ(defaults.boolean(Rules::menuBarEnabledKey).valueOr(false), true);
}

// The desktop's tray is asked when the page is made and at each turn of the switch, so a tray that
// came (an extension turned on) is seen the next time the switch is used.
TEST_F(SettingsPageModelTests, TheTrayIsAskedForAtCreationAndWhenTheSwitchTurns) {
  trayAvailable = false;
  SettingsPageModel page(environment());
  EXPECT_FALSE(page.trayAvailable());
  EXPECT_TRUE(page.showMenuBar()) << "the preference is kept";
  QSignalSpy changed(&page, &SettingsPageModel::changed);
  trayAvailable = true;
  (void)defaults.set(Rules::menuBarShowCPUKey, PropertyValue(true));
  EXPECT_FALSE(page.trayAvailable()) << "other changes ask nothing";
  page.setShowMenuBar(false);
  EXPECT_TRUE(page.trayAvailable());
  // One check comes from creation and one from setShowMenuBar. Reading trayAvailable() on the page
  // and storing the CPU key add none.
  EXPECT_EQ(trayChecks, 2);
  EXPECT_GE(changed.count(), 2);
}

TEST_F(SettingsPageModelTests, StoredMenuBarSwitchIsReadOnceAtCreation) {
  (void)defaults.set(Rules::menuBarEnabledKey, PropertyValue(false));
  SettingsPageModel page(environment());
  EXPECT_FALSE(page.showMenuBar());
  (void)defaults.set(Rules::menuBarEnabledKey, PropertyValue(true));
  // The page keeps the false it read when it was made, so a later write to this key from outside
  // does not move the switch.
  EXPECT_FALSE(page.showMenuBar());
}

TEST_F(SettingsPageModelTests, ChipSwitchesStoreRefreshTheItemAndRenewThePreview) {
  SettingsPageModel page(environment());
  // The identity holds the CPU and RAM switches, then their two readings. A chip that is off gives
  // -100 as its reading, hence the double dashes; turned on, the sample gives 37 for CPU and 50
  // for RAM.
  EXPECT_EQ(page.previewIdentity(), "mb-false-false--100--100");
  QSignalSpy preview(&page, &SettingsPageModel::previewChanged);

  page.setMenuBarShowCPU(true);
  EXPECT_TRUE(defaults.boolean(Rules::menuBarShowCPUKey).valueOr(false));
  EXPECT_EQ(page.previewIdentity(), "mb-true-false-37--100");
  page.setMenuBarShowRAM(true);
  EXPECT_EQ(page.previewIdentity(), "mb-true-true-37-50");
  // Setting the same value again neither refreshes the item nor renews the preview, so three calls
  // count two of each.
  page.setMenuBarShowRAM(true);
  EXPECT_EQ(menuBarRefreshes, 2);
  EXPECT_EQ(preview.count(), 2);
  page.refreshPreview();
  EXPECT_EQ(preview.count(), 2) << "the same reading keeps the image";
}

TEST_F(SettingsPageModelTests, LaunchAtLoginShowsTheActualStatusAndTheOutcome) {
  struct Case {
    const char* name;
    LaunchAtLoginStatus after;
    bool ok;
    // The request's own text; none when null.
    const char* error;
    // The switch follows the status after the request and not the wish: true was asked for in each
    // case, but only the enabled status shows as on.
    bool shown;
    // A failed request shows its own text, or the general failure text when it has none. The
    // approval status overrides both: its case carries the text "other", which must not appear.
    QString hint;
  };
  const Case cases[] = {
      {"enabled", LaunchAtLoginStatus::enabled, true, nullptr, true, {}},
      {"refused", LaunchAtLoginStatus::notRegistered, false, "Permission denied", false,
       QStringLiteral("Permission denied")},
      {"no text", LaunchAtLoginStatus::notFound, false, nullptr, false,
       localizedText("settings.launch_failed")},
      {"approval", LaunchAtLoginStatus::requiresApproval, false, "other", false,
       localizedText("settings.launch_needs_approval")},
  };
  for (const auto& c : cases) {
    // The fixture lives through the whole loop, so the log and the status left by the previous
    // case are reset before the next page is made.
    launchRequests.clear();
    loginStatus = LaunchAtLoginStatus::notRegistered;
    statusAfterRequest = c.after;
    launchResult = {c.ok, c.after,
                    c.error != nullptr ? std::optional<std::string>(c.error) : std::nullopt};
    SettingsPageModel page(environment());
    page.requestLaunchAtLogin(true);
    EXPECT_EQ(launchRequests, std::vector<bool>{true}) << c.name << ": one request, no rerun";
    EXPECT_EQ(page.launchAtLogin(), c.shown) << c.name;
    EXPECT_EQ(page.launchAtLoginHint(), c.hint) << c.name;
  }
}

TEST_F(SettingsPageModelTests, AppearingAndALanguageChangeRefreshTheLaunchHint) {
  launchResult = {false, LaunchAtLoginStatus::notRegistered, "Disk full"};
  SettingsPageModel page(environment());
  page.requestLaunchAtLogin(true);
  loginStatus = LaunchAtLoginStatus::enabled;
  // Coming into view reads the status again, so a login item enabled outside the page turns the
  // switch on without a new request.
  page.appeared();
  EXPECT_TRUE(page.launchAtLogin());
  EXPECT_EQ(page.launchAtLoginHint(), "Disk full") << "an appearance keeps the hint";
  page.languageChanged();
  // The request's text was in the old language and the status is now enabled, so nothing is left
  // to say.
  EXPECT_EQ(page.launchAtLoginHint(), "");

  loginStatus = LaunchAtLoginStatus::requiresApproval;
  page.appeared();
  EXPECT_FALSE(page.launchAtLogin());
  // This hint comes from the status and not from a request. That is why the language change below
  // rebuilds it instead of clearing it.
  EXPECT_EQ(page.launchAtLoginHint(), localizedText("settings.launch_needs_approval"));
  page.languageChanged();
  EXPECT_EQ(page.launchAtLoginHint(), localizedText("settings.launch_needs_approval"));
  // Only the first call asked for anything; appearing and changing the language read the status
  // but never set it.
  EXPECT_TRUE(launchRequests.size() == 1);
}

TEST_F(SettingsPageModelTests, LanguageAndAppearancePickers) {
  // Overrides the fixture's Chinese default, so a picker that falls back to the system language
  // shows 1 here and not 0.
  systemLanguage = AppLanguage::english;
  SettingsPageModel page(environment());
  // First start on an English system: the picker shows the English the interface is in.
  EXPECT_EQ(page.languageIndex(), 1);
  // Index 0 is zh-Hans and 1 is en. "system", an empty text and the unsupported "de" all fall back
  // to the system language, English in this test.
  const std::pair<const char*, int> languages[] = {
      {"en", 1}, {"zh-Hans", 0}, {"system", 1}, {"", 1}, {"de", 1}};
  for (const auto& [stored, index] : languages) {
    (void)defaults.set(LanguageResolver::storedLanguageKey, PropertyValue(std::string(stored)));
    EXPECT_EQ(page.languageIndex(), index) << stored;
  }
  // The key still holds "de", which already shows as 1. Picking 1 must nevertheless store "en", so
  // the setter cannot skip the write because the index looks unchanged.
  page.setLanguageIndex(1);
  EXPECT_EQ(defaults.string(LanguageResolver::storedLanguageKey).valueOr(""), "en");
  page.setLanguageIndex(0);
  EXPECT_EQ(defaults.string(LanguageResolver::storedLanguageKey).valueOr(""), "zh-Hans");

  // Stored names are matched with their case: "Dark" is not "dark" and falls back to 0, the system
  // appearance.
  const std::pair<const char*, int> appearances[] = {
      {"light", 1}, {"dark", 2}, {"system", 0}, {"", 0}, {"Dark", 0}};
  for (const auto& [stored, index] : appearances) {
    (void)defaults.set(storedAppearanceKey, PropertyValue(std::string(stored)));
    EXPECT_EQ(page.appearanceIndex(), index) << stored;
  }
  for (const auto& [index, raw] : {std::pair{0, "system"}, {1, "light"}, {2, "dark"}}) {
    page.setAppearanceIndex(index);
    EXPECT_EQ(defaults.string(storedAppearanceKey).valueOr(""), raw);
  }
}

TEST_F(SettingsPageModelTests, AChangeStoredElsewhereRedrawsThePage) {
  SettingsPageModel page(environment());
  QSignalSpy changed(&page, &SettingsPageModel::changed);
  (void)defaults.set(LanguageResolver::storedLanguageKey, PropertyValue(std::string("en")));
  // Runs pending events before counting, so a notification that arrives through the event loop is
  // included.
  QCoreApplication::processEvents();
  EXPECT_GE(changed.count(), 1);
  // The system language is Chinese here, so 1 can only come from the stored "en".
  EXPECT_EQ(page.languageIndex(), 1);
}

TEST_F(SettingsPageModelTests, PublicAddressSwitchWithAnEchoHost) {
  SettingsPageModel page(environment());
  EXPECT_TRUE(page.publicIPLookupAvailable());
  EXPECT_FALSE(page.publicIPLookupEnabled());
  page.setPublicIPLookupEnabled(true);
  EXPECT_TRUE(page.publicIPLookupEnabled());
  EXPECT_TRUE(defaults.boolean(NetworkUsageSampler::publicIPLookupDefaultsKey).valueOr(false));
  page.setPublicIPLookupEnabled(false);
  // Each turn of the switch is applied once, and making the page applies nothing by itself.
  EXPECT_EQ(appliedLookups, (std::vector<bool>{true, false}));
}

TEST_F(SettingsPageModelTests, PublicAddressSwitchWithoutAnEchoHostStaysOffAndWritesNothing) {
  publicAddressAvailable = false;
  (void)defaults.set(NetworkUsageSampler::publicIPLookupDefaultsKey, PropertyValue(true));
  SettingsPageModel page(environment());
  EXPECT_FALSE(page.publicIPLookupAvailable());
  // The stored true from above does not count while no lookup is available.
  EXPECT_FALSE(page.publicIPLookupEnabled());
  (void)defaults.remove(NetworkUsageSampler::publicIPLookupDefaultsKey);
  page.setPublicIPLookupEnabled(true);
  // Removing the key first makes this check meaningful: a value of whatever type under the key
  // would show that the setter had written.
  EXPECT_FALSE(defaults.object(NetworkUsageSampler::publicIPLookupDefaultsKey).has_value());
  EXPECT_TRUE(appliedLookups.empty());
}

TEST_F(SettingsPageModelTests, AboutTexts) {
  {
    // The address and website are empty by default, so with the version cleared all three texts
    // show a dash and both links stay empty.
    version.clear();
    SettingsPageModel page(environment());
    EXPECT_EQ(page.versionText(), QStringLiteral("\u2014"));
    EXPECT_EQ(page.emailText(), QStringLiteral("\u2014"));
    EXPECT_EQ(page.emailURL(), "");
    EXPECT_EQ(page.websiteText(), QStringLiteral("\u2014"));
    EXPECT_EQ(page.websiteURL(), "");
  }
  version = "2.0.1";
  supportEmail = "help@example.org";
  website = "https://corvane.example.org/corvane/";
  // Needs a new page, since environment() copied the earlier texts.
  SettingsPageModel page(environment());
  EXPECT_EQ(page.versionText(), "2.0.1");
  EXPECT_EQ(page.emailText(), "help@example.org");
  EXPECT_EQ(page.emailURL(), "mailto:help@example.org");
  // The shown text drops the scheme and keeps the path with its final slash, while the link below
  // stays whole.
  EXPECT_EQ(page.websiteText(), "corvane.example.org/corvane/");
  EXPECT_EQ(page.websiteURL(), "https://corvane.example.org/corvane/");
}

TEST_F(SettingsPageModelTests, OpenPanelNeverClosesIt) {
  SettingsPageModel page(environment());
  panelShown = true;
  page.openMenuBarPanel();
  // The only action on offer is a toggle, which would close an open panel, so the page has to ask
  // whether it is shown first.
  EXPECT_EQ(panelToggles, 0);
  panelShown = false;
  page.openMenuBarPanel();
  EXPECT_EQ(panelToggles, 1);
}

}  // namespace
}  // namespace corvane
