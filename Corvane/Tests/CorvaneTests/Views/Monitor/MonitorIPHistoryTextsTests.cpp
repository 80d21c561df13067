// The public address history on the network tab: the window chips and the stored window (3, 0,
// 10 and -1), the windowed list and its empty titles, each entry's line and subtitle, the current
// exit block, and the pane model storing the window, clearing the history and following the
// lookup preference.
#include <QCoreApplication>
#include <QSignalSpy>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "MonitorAssistFeed.hpp"
#include "MonitorNetworkSample.hpp"
#include "Views/Monitor/MonitorIPHistoryTexts.hpp"
#include "Views/Monitor/MonitorNetworkPaneModel.hpp"

namespace corvane {
namespace {

namespace IPHistoryTexts = MonitorIPHistoryTexts;
using testing::monitorSampleTime;

// Builds an entry dated the given age before the sample time. An age of {} is zero hours, used
// where the date does not matter.
IPHistoryEntry entry(std::optional<std::string> from, std::optional<std::string> to,
                     std::optional<std::string> note, std::chrono::hours age) {
  IPHistoryEntry made;
  made.date = monitorSampleTime - age;
  made.from = std::move(from);
  made.to = std::move(to);
  made.note = std::move(note);
  return made;
}

// Three entries, newest first, aged 2, 96 and 216 hours. A window of 3 days (72 hours) therefore
// holds one, 5 days (120 hours) two, and 10 days (240 hours) all three.
NetworkOverview history() {
  NetworkOverview network = NetworkOverview::empty();
  network.ipHistory = {entry("B", "C", std::nullopt, std::chrono::hours(2)),
                       entry("A", "B", std::nullopt, std::chrono::hours(24 * 4)),
                       entry(std::nullopt, "A", "first_confirm", std::chrono::hours(24 * 9))};
  return network;
}

// The tests use their own defaults file in a temporary folder and their own notification center,
// so the window they store does not reach the standard defaults. History entries are dated
// relative to the fixed sample time, which keeps the windowed lists the same on every run.
class MonitorIPHistoryTextsTests : public ::testing::Test {
 protected:
  testing::LanguageScope language_{"en"};
  ::corvane::testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  // Declared last because it is built from the folder and the notification center. Members are
  // destroyed in reverse order, so both are still there when it goes.
  UserDefaults defaults{folder / "defaults.json", notifications};
};

TEST_F(MonitorIPHistoryTextsTests, TheWindowChipsAndTheListFollowTheStoredWindow) {
  EXPECT_EQ(IPHistoryTexts::storedWindowDays(defaults), 3) << "absent";
  // 10 is a valid window without a chip of its own: it filters, but selects none. Negative values
  // are brought to −1, so −40 reads back as −1, and −1 lists everything like 0 while leaving the
  // chip for 0 unselected.
  const struct {
    std::int64_t stored;
    int days;
    std::optional<int> selectedChip;
    std::size_t listed;
    std::string emptyTitle;
  } cases[] = {
      {3, 3, 3, 1, L10n::format("monitor.ip.empty_window", {3})},
      {0, 0, 0, 3, L10n::string("monitor.ip.empty_all")},
      {10, 10, std::nullopt, 3, L10n::format("monitor.ip.empty_window", {10})},
      {-1, -1, std::nullopt, 3, L10n::string("monitor.ip.empty_all")},
      {5, 5, 5, 2, L10n::format("monitor.ip.empty_window", {5})},
      {-40, -1, std::nullopt, 3, L10n::string("monitor.ip.empty_all")},
  };
  for (const auto& test : cases) {
    ASSERT_TRUE(defaults.set(IPHistoryTexts::windowDaysKey, PropertyValue(test.stored)).hasValue());
    const int days = IPHistoryTexts::storedWindowDays(defaults);
    EXPECT_EQ(days, test.days);
    const std::vector<IPHistoryTexts::WindowChip> chips = IPHistoryTexts::windowChips(days);
    ASSERT_EQ(chips.size(), 4U);
    // Stays empty when no chip is selected, which is the expected result for 10 and for negative
    // windows.
    std::optional<int> selected;
    for (const IPHistoryTexts::WindowChip& chip : chips) {
      if (chip.selected) {
        EXPECT_FALSE(selected.has_value()) << "one chip at most";
        selected = chip.days;
      }
    }
    EXPECT_EQ(selected, test.selectedChip) << test.stored;
    EXPECT_EQ(IPHistoryTexts::windowedHistory(history(), days, monitorSampleTime).size(),
              test.listed)
        << test.stored;
    EXPECT_EQ(IPHistoryTexts::emptyHistoryTitle(days), test.emptyTitle) << test.stored;
  }
  // The text "7" is not converted to a number: the stored value is passed over and the default of
  // 3 applies.
  ASSERT_TRUE(defaults.set(IPHistoryTexts::windowDaysKey, PropertyValue("7")).hasValue());
  EXPECT_EQ(IPHistoryTexts::storedWindowDays(defaults), 3) << "not an integer";
  const std::vector<IPHistoryTexts::WindowChip> chips = IPHistoryTexts::windowChips(3);
  EXPECT_EQ(chips[0], (IPHistoryTexts::WindowChip{3, L10n::string("monitor.ip.window_3d"), true}));
  // The last chip stands for no limit and carries 0 days.
  EXPECT_EQ(chips[3],
            (IPHistoryTexts::WindowChip{0, L10n::string("monitor.ip.window_all"), false}));
}

TEST_F(MonitorIPHistoryTextsTests, EachEntryShowsItsChangeOrWhatIsKnown) {
  const std::string first = L10n::string("monitor.ip.note_first");
  // Two addresses win over the note, so a change marked first_confirm still shows its arrow. With
  // only the new address, that address is shown, followed by the first-confirmation text if the
  // note says so. Without a new address the note is used, or a dash if there is none; an old
  // address alone is never shown.
  const struct {
    IPHistoryEntry entry;
    std::string text;
  } cases[] = {
      {entry(std::nullopt, "A", "first_confirm", {}), "A · " + first},
      {entry(std::nullopt, "A", "首次确认", {}), "A · " + first},
      {entry("A", "B", "first_confirm", {}), "A → B"},
      {entry("A", "B", std::nullopt, {}), "A → B"},
      {entry("A", std::nullopt, std::nullopt, {}), "—"},
      {entry(std::nullopt, std::nullopt, std::nullopt, {}), "—"},
      {entry(std::nullopt, "B", std::nullopt, {}), "B"},
      {entry("A", std::nullopt, "vpn", {}), "vpn"},
      {entry(std::nullopt, std::nullopt, "first_confirm", {}), first},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(IPHistoryTexts::historyText(test.entry), test.text);
  }

  IPHistoryEntry placed = entry("A", "B", std::nullopt, {});
  placed.city = "Porto";
  placed.country = "Portugal";
  placed.countryCode = "pt";
  const std::string place = CountryFlag::placeLabel("Porto", "Portugal", "pt").value();
  // Each call works on a fresh copy, so a network name set in one case cannot carry over to the
  // next.
  const auto subtitle = [&](std::optional<std::string> ssid, std::optional<std::string> name,
                            bool withPlace) {
    IPHistoryEntry item = withPlace ? placed : entry("A", "B", std::nullopt, {});
    item.ssid = std::move(ssid);
    item.interfaceName = std::move(name);
    return IPHistoryTexts::historySubtitle(item);
  };
  EXPECT_EQ(subtitle("Harbour", "wlan0", true), place + " · Harbour");
  // An empty network name counts as absent, so the interface name takes its place.
  EXPECT_EQ(subtitle("", "eth0", true), place + " · eth0");
  EXPECT_EQ(subtitle(std::nullopt, std::nullopt, true), place);
  EXPECT_EQ(subtitle(std::nullopt, "eth0", false), "eth0");
  // With no part left the result is an empty optional and not an empty string, so a caller can
  // tell that there is no subtitle.
  EXPECT_EQ(subtitle("", "", false), std::nullopt);
  EXPECT_EQ(subtitle(std::nullopt, std::nullopt, false), std::nullopt);
}

TEST_F(MonitorIPHistoryTextsTests, TheCurrentExitBlock) {
  NetworkOverview network = testing::monitorSample().networkOverview;
  // Computed with the shared formatter, so the check is about how the block uses the duration, not
  // how a duration is worded.
  const std::string since =
      Formatter::shared().stableDuration(network.publicIPConfirmedSince, monitorSampleTime);
  EXPECT_EQ(IPHistoryTexts::currentExit(network, monitorSampleTime),
            (IPHistoryTexts::CurrentExit{"203.0.113.7", network.publicIPPlaceLabel().value(),
                                         L10n::format("monitor.ip.stable_prefix", {since}),
                                         L10n::format("monitor.ip.exit_ip", {"203.0.113.7"})}));
  network.publicIPCity.reset();
  network.publicIPCountry.reset();
  network.publicIPCountryCode.reset();
  // The unknown-city text appears only while there is an address to go with it; without one, the
  // place below is empty.
  EXPECT_EQ(IPHistoryTexts::currentExit(network, monitorSampleTime).place,
            L10n::string("monitor.ip.city_unknown"));
  network.details.publicIP.reset();
  network.publicIPConfirmedSince.reset();
  const IPHistoryTexts::CurrentExit waiting =
      IPHistoryTexts::currentExit(network, monitorSampleTime);
  EXPECT_EQ(waiting.address, L10n::string("monitor.ip.wait_confirm"));
  EXPECT_EQ(waiting.place, "");
  EXPECT_EQ(waiting.exitText, "");
  EXPECT_EQ(waiting.stability, L10n::format("monitor.ip.stable_prefix", {"—"}));
  // A city alone is enough for a place, without a country or a code.
  network.publicIPCity = "Lisbon";
  EXPECT_EQ(IPHistoryTexts::currentExit(network, monitorSampleTime).place, "Lisbon")
      << "a place still known shows without an address";
}

TEST_F(MonitorIPHistoryTextsTests, ThePaneModelStoresTheWindowClearsAndFollowsTheLookup) {
  // The signal and the counter are declared before the model because it holds references to them;
  // they must be destroyed after it.
  Signal<const MonitorSnapshot&> snapshots;
  int clears = 0;
  // The clock runs 48 hours ahead of the sample time, so an entry 30 hours old in the sample is 78
  // hours old here, just past the 72 hours of a three-day window.
  MonitorNetworkPaneModel model(
      {.current = testing::monitorNetworkSample(),
       .snapshotChanged = &snapshots,
       .clock = std::make_shared<ManualClock>(monitorSampleTime + std::chrono::hours(48)),
       .notifications = &notifications,
       .defaults = &defaults,
       .echoAvailable = true,
       .clearIPHistory = [&clears] { ++clears; }});
  EXPECT_EQ(model.windowDays(), 3);
  // An assertion, because front() below needs at least one row.
  ASSERT_EQ(model.historyRows().size(), 1) << "the first confirmation is 78 hours old";
  const MonitorAddressChangeValue row = model.historyRows().front();
  EXPECT_EQ(row.text, "198.51.100.2 → 203.0.113.7");
  EXPECT_EQ(row.id, "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
  EXPECT_EQ(row.subtitle.toStdString(),
            CountryFlag::placeLabel("Lisbon", "Portugal", "PT").value() + " · Harbour-5G");

  // Created after the first reads, so the spies count only what the window change causes.
  QSignalSpy history(&model, &MonitorNetworkPaneModel::historyChanged);
  QSignalSpy traffic(&model, &MonitorNetworkPaneModel::trafficChanged);
  model.setWindowDays(0);
  // The fallback −9 differs from the expected 0, so a failed or mistyped read cannot pass for a
  // stored 0.
  EXPECT_EQ(defaults.integer(IPHistoryTexts::windowDaysKey).valueOr(-9), 0)
      << "stored as an integer";
  // A window set through the model takes effect at once, with no turn of the event loop.
  EXPECT_EQ(model.windowDays(), 0);
  EXPECT_EQ(model.historyRows().size(), 2);
  EXPECT_TRUE(model.windowChips().at(3).selected);
  // At least one, as the test does not fix how often a single change is announced.
  EXPECT_GE(history.count(), 1);
  EXPECT_EQ(traffic.count(), 0) << "a new window leaves the traffic card alone";
  // Written elsewhere (the dashboard reads the same key).
  ASSERT_TRUE(
      defaults.set(IPHistoryTexts::windowDaysKey, PropertyValue(std::int64_t{10})).hasValue());
  // A write made outside the model reaches it through the notification center; the pending events
  // are processed before the result is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(model.windowDays(), 10);
  for (const MonitorWindowChipValue& chip : model.windowChips()) {
    EXPECT_FALSE(chip.selected) << chip.days;
  }

  // The lookup preference has not been stored yet, and its absence counts as off, so the address
  // is withheld although the sample contains one.
  EXPECT_EQ(model.detailRows().at(9).value, "Lookup off");
  ASSERT_TRUE(defaults.set("monitor.publicIPLookupEnabled", PropertyValue(true)).hasValue());
  QCoreApplication::processEvents();
  EXPECT_EQ(model.detailRows().at(9).value, "203.0.113.7");

  model.clearHistory();
  // The callback here only counts, so the emptied history has to arrive in a new snapshot, as it
  // would from the owner of the data.
  EXPECT_EQ(clears, 1);
  MonitorSnapshot cleared = testing::monitorNetworkSample();
  cleared.networkOverview.ipHistory.clear();
  snapshots.emit(cleared);
  QCoreApplication::processEvents();
  EXPECT_TRUE(model.historyRows().isEmpty());
  // The title still names 10 days: clearing the history leaves the stored window as it was.
  EXPECT_EQ(model.emptyTitle().toStdString(), L10n::format("monitor.ip.empty_window", {10}));
  // The current address comes from the network details and not from the history, so it can still
  // be named when the list is empty.
  EXPECT_EQ(model.emptyExitText().toStdString(),
            L10n::format("monitor.ip.exit_ip", {"203.0.113.7"}));
}

}  // namespace
}  // namespace corvane
