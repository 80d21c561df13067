// The network tab's texts and fractions at their edges: link speeds around 1000 Mbit/s and the
// 2400 full scale, the signal scale, bars without a link or a primary interface, the headline,
// the sample count, the link kind, the details rows and the lookup preference's typed reading.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "MonitorAssistFeed.hpp"
#include "MonitorNetworkSample.hpp"
#include "Views/Monitor/MonitorNetworkTexts.hpp"

namespace corvane {
namespace {

namespace NetworkTexts = MonitorNetworkTexts;

// Builds link details in which just the two speed fields are set on top of empty(), so a text or
// bar in the speed table can come from nothing else. The units differ: the transmit rate is in
// Mbit/s, the link speed in bytes per second, and 125'000 bytes/s make 1 Mbit/s.
NetworkConnectionDetails link(std::optional<double> transmitRateMbps,
                              std::optional<double> linkSpeedBps) {
  NetworkConnectionDetails details = NetworkConnectionDetails::empty();
  details.transmitRateMbps = transmitRateMbps;
  details.linkSpeedBps = linkSpeedBps;
  return details;
}

// Gives an overview with a primary interface "eth0" and an optional link speed in bytes per
// second. The transmit rate stays as empty() leaves it, so whether a link is present depends on
// linkSpeedBps alone in the tests built on this.
NetworkOverview withPrimary(double bytesIn, double bytesOut, std::optional<double> linkSpeedBps) {
  NetworkOverview network = NetworkOverview::empty();
  NetworkInterfaceUsage primary;
  primary.interface = "eth0";
  primary.bytesInPerSec = bytesIn;
  primary.bytesOutPerSec = bytesOut;
  primary.isPrimary = true;
  network.primary = primary;
  network.details.linkSpeedBps = linkSpeedBps;
  return network;
}

TEST(MonitorNetworkTextsTests, LinkSpeedTextAndBar) {
  // A positive transmit rate wins over the link speed, and a rate of 0 falls back to it:
  // 12'500'000 bytes/s are 100 Mbps. The switch to Gbps is decided before rounding, so 999.6 reads
  // "1000 Mbps" and 1000 reads "1.0 Gbps". The bar follows the transmit rate alone, which is why a
  // known link speed without a rate still gives 0, and it stops at 1 above 2400. A link speed of 0
  // is a reading, "0 Mbps"; the dash needs both values absent.
  const struct {
    std::optional<double> rate;
    std::optional<double> bytesPerSecond;
    std::string text;
    double progress;
  } cases[] = {
      {std::nullopt, 125'000'000, "1.0 Gbps", 0},
      {866.7, std::nullopt, "867 Mbps", 866.7 / 2400},
      {866.7, 125'000'000, "867 Mbps", 866.7 / 2400},
      {999.6, std::nullopt, "1000 Mbps", 999.6 / 2400},
      {1000, std::nullopt, "1.0 Gbps", 1000.0 / 2400},
      {2400, std::nullopt, "2.4 Gbps", 1},
      {4800, std::nullopt, "4.8 Gbps", 1},
      {std::nullopt, 999.6 * 125'000, "1000 Mbps", 0},
      {std::nullopt, 0, "0 Mbps", 0},
      {0, 12'500'000, "100 Mbps", 0},
      {std::nullopt, std::nullopt, "—", 0},
  };
  for (const auto& test : cases) {
    const NetworkConnectionDetails details = link(test.rate, test.bytesPerSecond);
    EXPECT_EQ(NetworkTexts::linkSpeedText(details), test.text) << test.text;
    EXPECT_DOUBLE_EQ(NetworkTexts::linkSpeedProgress(details), test.progress) << test.text;
  }
}

TEST(MonitorNetworkTextsTests, SignalScaleRunsFromMinus90ToMinus30) {
  // The scale is linear over 60 dB and held at its ends: -60 gives (-60 + 90) / 60 = 0.5, -95
  // gives 0 and -20 gives 1. The text keeps the real reading even where the bar is held.
  const struct {
    std::optional<int> rssi;
    double progress;
    std::string value;
  } cases[] = {{-60, 0.5, "-60 dBm"}, {-95, 0, "-95 dBm"}, {-20, 1, "-20 dBm"},
               {-90, 0, "-90 dBm"},   {-30, 1, "-30 dBm"}, {std::nullopt, 0, "—"}};
  for (const auto& test : cases) {
    EXPECT_DOUBLE_EQ(NetworkTexts::signalProgress(test.rssi), test.progress) << test.value;
    NetworkOverview network = NetworkOverview::empty();
    network.details.rssi = test.rssi;
    // The signal is the third metric. The tests find metrics by position, so a new order in
    // overview() has to be followed here.
    const NetworkTexts::Metric signal = NetworkTexts::overview(network).metrics.at(2);
    EXPECT_EQ(signal.value, test.value);
    EXPECT_DOUBLE_EQ(signal.progress, test.progress);
    EXPECT_TRUE(signal.showBar) << "the signal bar always shows";
  }
}

TEST(MonitorNetworkTextsTests, RateBarsFollowTheLinkSpeedAndThePrimaryInterface) {
  // Keeps the language fixed until the test ends, so the titles from overview() and from
  // L10n::string come from the same texts.
  const testing::LanguageScope language("en");
  // The bar is the byte rate over the link speed, 12'500'000 / 125'000'000 = 0.1, while the text
  // counts in steps of 1024: 12'500'000 / 1'048'576 gives 11.9 MB/s. At 300'000'000 the quotient
  // is 2.4 and the bar is held at 1. A link speed of 0 must count as no link, since it would
  // otherwise be the divisor.
  const struct {
    NetworkOverview network;
    std::string download;
    double progress;
    bool showBar;
    bool linkPresent;
    const char* why;
  } cases[] = {
      {withPrimary(12'500'000, 0, 125'000'000), "11.9 MB/s", 0.1, true, true, "a tenth"},
      {withPrimary(300'000'000, 0, 125'000'000), "286.1 MB/s", 1, true, true, "held at full"},
      {withPrimary(1024, 0, 0), "1.0 KB/s", 0, false, false, "a zero link speed"},
      {withPrimary(1024, 0, std::nullopt), "1.0 KB/s", 0, false, false, "no link speed"},
      {[] {
         // A link speed without a primary interface separates the two conditions: the link decides
         // whether the bar shows, the interface whether there is a rate to print.
         NetworkOverview network = NetworkOverview::empty();
         network.details.linkSpeedBps = 125'000'000;
         return network;
       }(),
       "—", 0, true, true, "no primary interface: an empty bar"},
  };
  for (const auto& test : cases) {
    NetworkOverview network = test.network;
    // The same usage goes into all cases, so the ring can differ only through the link. Without
    // one it must show a dash and 0 although 0.42 is set.
    network.bandwidthUsage = 0.42;
    const NetworkTexts::Overview overview = NetworkTexts::overview(network);
    const NetworkTexts::Metric& download = overview.metrics.at(0);
    EXPECT_EQ(download.title, L10n::string("monitor.net.download"));
    EXPECT_EQ(download.value, test.download) << test.why;
    EXPECT_DOUBLE_EQ(download.progress, test.progress) << test.why;
    EXPECT_EQ(download.showBar, test.showBar) << test.why;
    // The second metric's bar is shown or hidden by the same rule as the download's.
    EXPECT_EQ(overview.metrics.at(1).showBar, test.showBar) << test.why;
    EXPECT_EQ(overview.linkPresent, test.linkPresent) << test.why;
    EXPECT_EQ(overview.ringCenter, test.linkPresent ? "42%" : "—") << test.why;
    EXPECT_DOUBLE_EQ(overview.ringProgress, test.linkPresent ? 0.42 : 0) << test.why;
  }
  // Here the link speed is left out, and the transmit rate alone must be enough to fill the ring's
  // centre.
  NetworkOverview wifiOnly = NetworkOverview::empty();
  wifiOnly.details.transmitRateMbps = 300;
  wifiOnly.bandwidthUsage = 0.05;
  EXPECT_EQ(NetworkTexts::overview(wifiOnly).ringCenter, "5%") << "a transmit rate is a link too";
}

TEST(MonitorNetworkTextsTests, HeadlineAndSampleCount) {
  const testing::LanguageScope language("en");
  NetworkOverview network = NetworkOverview::empty();
  EXPECT_EQ(NetworkTexts::headline(network), "0 B");
  // The count is held between 1 and 60: an empty history counts as 1, 7 samples as 7, and 75 as
  // 60.
  EXPECT_EQ(NetworkTexts::sampleCount(network), 1);
  EXPECT_EQ(NetworkTexts::sampleCountText(network), L10n::format("monitor.net.last_ns", {1}));
  network = withPrimary(1024, 512, std::nullopt);
  // The headline is the sum of both directions on the primary interface: 1024 + 512 = 1536 bytes,
  // or 1.5 KB.
  EXPECT_EQ(NetworkTexts::headline(network), "1.5 KB");
  network.history.resize(7);
  EXPECT_EQ(NetworkTexts::sampleCount(network), 7);
  network.history.resize(60);
  EXPECT_EQ(NetworkTexts::sampleCount(network), 60);
  network.history.resize(75);
  EXPECT_EQ(NetworkTexts::sampleCount(network), 60);
}

TEST(MonitorNetworkTextsTests, OnlyTheGenericKindIsTranslated) {
  const testing::LanguageScope language("zh-Hans");
  const std::string kind = L10n::string("monitor.net.kind");
  // Makes sure the Chinese text is really in use. Without this check the comparisons with kind
  // would pass for whatever text the lookup returned.
  EXPECT_EQ(kind, "网络");
  // Surrounding spaces and line breaks are trimmed before the comparison, and the whole word must
  // match: "Networks" stays as it is. Kinds that are not translated are trimmed too.
  EXPECT_EQ(NetworkTexts::localizedLinkKind("  Network \n"), kind);
  EXPECT_EQ(NetworkTexts::localizedLinkKind("网络"), kind);
  EXPECT_EQ(NetworkTexts::localizedLinkKind(" Wi‑Fi "), "Wi‑Fi");
  EXPECT_EQ(NetworkTexts::localizedLinkKind("Networks"), "Networks");
  EXPECT_EQ(NetworkTexts::localizedLinkKind("—"), "—");
}

TEST(MonitorNetworkTextsTests, DetailRowsShowWhatIsKnown) {
  const testing::LanguageScope language("en");
  const NetworkOverview sample = testing::monitorNetworkSample().networkOverview;
  const std::vector<NetworkTexts::Row> rows = NetworkTexts::detailRows(sample, true);
  // Order and labels are part of the comparison, and later checks rely on the positions: 8 is the
  // local address, 9 the public one, 10 the location. The public address is not set by the network
  // sample itself but comes from the monitor sample beneath it.
  const std::vector<NetworkTexts::Row> expected = {
      {"SSID", "Harbour-5G"},
      {L10n::string("monitor.net.security"), "WPA2 Personal"},
      {L10n::string("monitor.net.band"), "5 GHz"},
      {L10n::string("monitor.net.channel"), "36 (80 MHz)"},
      {"RSSI", "-54 dBm"},
      {L10n::string("monitor.net.noise"), "-92 dBm"},
      {L10n::string("monitor.net.phy"), "802.11ax (HE)"},
      {L10n::string("monitor.net.tx_rate"), "867 Mbps"},
      {L10n::string("monitor.net.local_ip"), "192.168.1.23"},
      {L10n::string("monitor.net.public_ip"), "203.0.113.7"},
      {L10n::string("monitor.net.location"), sample.publicIPPlaceLabel().value()},
      {L10n::string("monitor.net.mac"), "0a:1b:2c:3d:4e:5f"},
      {L10n::string("monitor.net.gateway"), "192.168.1.1"},
      {"DNS", "192.168.1.1 / 9.9.9.9"},
  };
  EXPECT_EQ(rows, expected);

  // Lookup off while an address is still known.
  EXPECT_EQ(NetworkTexts::detailRows(sample, false).at(9).value,
            L10n::string("monitor.ip.lookup_off"));

  NetworkOverview sparse = NetworkOverview::empty();
  // The address is given on the interface and not in the details, to show that the local address
  // row falls back to the primary interface.
  sparse.primary = NetworkInterfaceUsage{.interface = "eth0", .ip = "10.0.0.5"};
  const std::vector<NetworkTexts::Row> empty = NetworkTexts::detailRows(sparse, true);
  // Stops the test if rows are missing, as the unchecked indexing below would read past the end.
  // Unknown values keep their rows.
  ASSERT_EQ(empty.size(), 14U);
  // Positions 8 and 9 are left out because they have a text even here: the fallback address and
  // the probing notice.
  for (const std::size_t index : {0U, 1U, 2U, 3U, 4U, 5U, 6U, 7U, 10U, 11U, 12U, 13U}) {
    EXPECT_EQ(empty[index].value, "—") << empty[index].label;
  }
  EXPECT_EQ(empty[8].value, "10.0.0.5") << "the primary interface's address";
  EXPECT_EQ(empty[9].value, L10n::string("monitor.ip.probing"));
  sparse.primary.reset();
  EXPECT_EQ(NetworkTexts::detailRows(sparse, true)[8].value, "—");
  // With a public address but no place for it yet, the location row changes from a dash to the
  // resolving text.
  sparse.details.publicIP = "198.51.100.2";
  EXPECT_EQ(NetworkTexts::detailRows(sparse, true)[10].value,
            L10n::string("monitor.net.resolving"));
  EXPECT_EQ(NetworkTexts::detailRows(sparse, true)[9].value, "198.51.100.2");
  sparse.details.publicIP = "";
  EXPECT_EQ(NetworkTexts::detailRows(sparse, true)[9].value, L10n::string("monitor.ip.probing"));
}

TEST(MonitorNetworkTextsTests, TheLookupCountsOnlyAsATypedTrueInABuildWithAnEchoService) {
  ::corvane::testing::TemporaryDirectory folder;
  // Declared before the defaults that take it, and after the folder, so the defaults are destroyed
  // first.
  NotificationCenter notifications;
  UserDefaults defaults(folder / "defaults.json", notifications);
  const std::string key = "monitor.publicIPLookupEnabled";
  // Must come before the loop, which stores the key and so ends the absent case.
  EXPECT_FALSE(NetworkTexts::publicIPLookupOn(defaults, true)) << "absent";
  const struct {
    PropertyValue value;
    bool on;
  } cases[] = {{true, true},
               {false, false},
               {PropertyValue(std::int64_t{1}), false},
               {"true", false},
               {1.0, false}};
  for (const auto& test : cases) {
    // A failed write would leave the previous case's value in place and the checks would judge the
    // wrong one, so the test stops here.
    ASSERT_TRUE(defaults.set(key, test.value).hasValue());
    EXPECT_EQ(NetworkTexts::publicIPLookupOn(defaults, true), test.on);
    EXPECT_FALSE(NetworkTexts::publicIPLookupOn(defaults, false)) << "no echo service, never on";
  }
}

}  // namespace
}  // namespace corvane
