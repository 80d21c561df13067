/*
 * Drives the network sampler in virtual time and checks the overviews it publishes: rates, choice
 * of the primary interface, connection details, caching, history and restarts. A typical test adds
 * interfaces, starts the sampler for a first read that only sets baselines, changes the counters,
 * and advances the clock for a read that can measure. Expected rates are therefore the counter
 * difference divided by the time advanced. The last tests read the real machine and check values
 * derived from an overview without any sampler.
 */
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Network/NetworkUsageSampler.hpp>

#include "NetworkSamplerHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Reduces the list to names, so that one comparison checks both membership and order.
std::vector<std::string> names(const std::vector<NetworkInterfaceUsage>& interfaces) {
  std::vector<std::string> result;
  for (const auto& usage : interfaces) {
    result.push_back(usage.interface);
  }
  return result;
}

class NetworkUsageSamplerTests : public testing::NetworkSamplerHarness {};

TEST_F(NetworkUsageSamplerTests, TheFirstReadHasNoRatesTheSecondMeasures) {
  addInterface("eth0", 10'000, 5'000, "192.168.1.20");
  auto sampler = startNetworkSampler();
  NetworkOverview first = last();
  ASSERT_TRUE(first.primary.has_value());
  // A rate needs two readings, so the first shows the totals but a rate of zero and adds no
  // history sample.
  EXPECT_EQ(first.primary->bytesInPerSec, 0);
  EXPECT_EQ(first.primary->totalIn, 10'000u);
  EXPECT_TRUE(first.history.empty());
  EXPECT_EQ(first.sampledAt, distantPast) << "not fresh before anything was measured";
  // With an interval of 1 second the limit is 15, not twice the interval; an interval of 10 gives
  // 20 in a later test.
  EXPECT_EQ(first.freshnessLimit, 15);

  setCounters("eth0", 12'000, 5'500);
  // One second passes, so the rates equal the differences: 12'000 - 10'000 = 2'000 in and 5'500 -
  // 5'000 = 500 out.
  time.advance(1s, *sampler);
  const NetworkOverview second = last();
  ASSERT_TRUE(second.primary.has_value());
  EXPECT_EQ(second.primary->bytesInPerSec, 2'000);
  EXPECT_EQ(second.primary->bytesOutPerSec, 500);
  EXPECT_EQ(second.totalThroughput(), 2'500);
  ASSERT_EQ(second.history.size(), 1u);
  EXPECT_EQ(second.history[0].downBytesPerSec, 2'000);
  EXPECT_EQ(second.sampledAt, time.clock->now());
  // The name contains a non-breaking hyphen (U+2011), so an ordinary hyphen would not compare
  // equal.
  EXPECT_EQ(second.primary->displayName, "Ethernet/Wi\u2011Fi (eth0)");
}

TEST_F(NetworkUsageSamplerTests, ACounterThatWentDownIsAResetNeverAWrap) {
  // The start value is 296 below 2^32. Taken as a 32-bit wrap, the drop to 1'000 would count as
  // 296 + 1'000 = 1'296 bytes, whereas a reset has to give 0.
  addInterface("eth0", 4'294'967'000, 1'000);
  auto sampler = startNetworkSampler();
  setCounters("eth0", 1'000, 3'000);
  time.advance(1s, *sampler);
  const NetworkOverview reset = last();
  EXPECT_EQ(reset.primary->bytesInPerSec, 0) << "no spike from a counter that started over";
  // Each direction is judged separately: the received counter started over, but the sent one still
  // gives 3'000 - 1'000 = 2'000.
  EXPECT_EQ(reset.primary->bytesOutPerSec, 2'000);
  EXPECT_EQ(reset.primary->totalIn, 1'000u);
  EXPECT_EQ(reset.sampledAt, time.clock->now()) << "the interface was still measured";

  setCounters("eth0", 1'500, 3'000);
  time.advance(1s, *sampler);
  EXPECT_EQ(last().primary->bytesInPerSec, 500) << "the new value is the baseline";
}

TEST_F(NetworkUsageSamplerTests, ClockStepsBackAndReturningInterfacesStartAfresh) {
  addInterface("eth0", 1'000, 1'000);
  auto sampler = startNetworkSampler();
  // The read is requested directly because time.advance would move the clock forward. The time
  // since the last read is now negative, so no rate can be formed although the counters rose.
  time.clock->setNow(time.clock->now() - 5s);
  setCounters("eth0", 2'000, 2'000);
  sampler->requestRead();
  sampler->waitUntilIdle();
  EXPECT_EQ(last().primary->bytesInPerSec, 0);
  EXPECT_EQ(last().sampledAt, distantPast);
  EXPECT_TRUE(last().history.empty());

  removeInterface("eth0");
  time.advance(1s, *sampler);
  EXPECT_FALSE(last().primary.has_value());
  EXPECT_EQ(last().details.mediaLabel, "\u2014");
  // A baseline kept from before the removal would show 7'000 bytes over 2 seconds as traffic; the
  // interface has to start again with a rate of zero.
  addInterface("eth0", 9'000, 9'000);
  time.advance(1s, *sampler);
  EXPECT_EQ(last().primary->bytesInPerSec, 0) << "no baseline survives a disappearance";
}

TEST_F(NetworkUsageSamplerTests, ChoosesThePrimaryAndListsTheFamiliesThatMatter) {
  // Each interface stands for one rule: a container bridge, Ethernet without IPv4, Wi-Fi with
  // IPv4, a tunnel, a loopback and an interface that is not up.
  addInterface("docker0", 0, 0, "172.17.0.1");
  addInterface("enp0s31f6", 0, 0);  // Ethernet without IPv4
  addInterface("wlan0", 0, 0, "192.168.1.20");
  addInterface("tun0", 0, 0, "10.8.0.2");
  addInterface("lo", 0, 0, "127.0.0.1", testing::NetworkSamplerHarness::upFlags | IFF_LOOPBACK);
  addInterface("eth1", 0, 0, "10.0.0.5", IFF_RUNNING);  // down
  auto sampler = startNetworkSampler();
  // wlan0 gets the least traffic of these three on purpose, so it can only come first through its
  // name and its IPv4 address. The other two then follow by rate, 900'000 before 5'000.
  setCounters("enp0s31f6", 900'000, 0);
  setCounters("wlan0", 1'000, 0);
  setCounters("tun0", 5'000, 0);
  time.advance(1s, *sampler);
  NetworkOverview overview = last();
  EXPECT_EQ(overview.primary->interface, "wlan0") << "an Ethernet/Wi-Fi name with IPv4 first";
  EXPECT_EQ(names(overview.interfaces), (std::vector<std::string>{"wlan0", "enp0s31f6", "tun0"}))
      << "primary first, then by traffic; docker0 is counted but not listed";
  EXPECT_TRUE(overview.interfaces[0].isPrimary);
  EXPECT_EQ(overview.details.localIPv4, "192.168.1.20");
  EXPECT_EQ(overview.details.interfaceName, "wlan0");

  removeInterface("wlan0");
  removeInterface("enp0s31f6");
  // tun0 now moves 4'000 bytes in the second while docker0 moves none, which decides the choice
  // once no Ethernet or Wi-Fi interface that is up remains.
  setCounters("tun0", 9'000, 0);
  time.advance(1s, *sampler);
  EXPECT_EQ(last().primary->interface, "tun0") << "without Ethernet or Wi-Fi, the busiest";
  EXPECT_EQ(last().details.mediaLabel, "tun0");

  removeInterface("tun0");
  // docker0 is the only candidate left: lo is a loopback and eth1 is not up.
  setCounters("docker0", 100, 0);
  time.advance(1s, *sampler);
  EXPECT_EQ(names(last().interfaces), std::vector<std::string>{"docker0"})
      << "a primary interface is always listed";
}

TEST_F(NetworkUsageSamplerTests, TheConnectionDescribesWiFiWhateverIsPrimary) {
  // eth0 is primary and supplies the addresses, gateway and name servers, while the medium,
  // network name, security and link speed come from the Wi-Fi state.
  addInterface("eth0", 0, 0, "192.168.1.20");
  tree.writeSys("class/net/eth0/address", "0A:1B:2C:3D:4E:5F\n");
  tree.writeEtc("resolv.conf", "nameserver 192.0.2.53\n");
  tree.writeProc(
      "net/route",
      "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
  setWiFi(WiFiInterfaceState{.powerOn = true,
                             .ssid = "Home",
                             .rssi = -50,
                             .transmitRateMbps = 866,
                             .channel = WiFiChannel{36, 3, 2},
                             .security = WiFiSecurity::wpa2Personal,
                             .phyMode = WiFiPHYMode::ac});
  auto sampler = startNetworkSampler();
  // 200'000'000 bytes in one second exceed the link's 108'250'000, a ratio of about 1.85, so the
  // usage has to be capped at 1.
  setCounters("eth0", 200'000'000, 0);
  time.advance(1s, *sampler);
  const NetworkConnectionDetails details = last().details;
  EXPECT_EQ(details.mediaLabel, "Wi\u2011Fi 5/6");
  EXPECT_EQ(details.linkKind, "Wi\u2011Fi");
  EXPECT_EQ(details.ssid, "Home");
  EXPECT_EQ(details.security, "WPA2 Personal");
  EXPECT_EQ(details.channel, "36 (80 MHz)");
  // The value is in bytes per second: 866 Mbit/s is 866'000'000 / 8 = 108'250'000.
  EXPECT_EQ(details.linkSpeedBps, 108'250'000.0);
  EXPECT_EQ(details.localIPv4, "192.168.1.20");
  EXPECT_EQ(details.interfaceName, "eth0");
  EXPECT_EQ(details.mac, "0a:1b:2c:3d:4e:5f");
  EXPECT_EQ(details.gateway, "192.0.2.1");
  EXPECT_EQ(details.dns, std::vector<std::string>{"192.0.2.53"});
  EXPECT_EQ(last().bandwidthUsage, 1.0) << "above the link speed is full";

  // With the radio off there is no link speed to divide by, so the usage must be 0 and the labels
  // fall back to general ones.
  setWiFi(WiFiInterfaceState{.powerOn = false});
  time.advance(1s, *sampler);
  EXPECT_EQ(last().details.mediaLabel, "Ethernet / Wi\u2011Fi");
  EXPECT_EQ(last().details.linkKind, "Network");
  EXPECT_EQ(last().details.linkSpeedBps, std::nullopt);
  EXPECT_EQ(last().bandwidthUsage, 0);
  EXPECT_EQ(last().details.ssid, std::nullopt);
}

TEST_F(NetworkUsageSamplerTests, GatewayNameServersAndAddressAreCachedForTenSeconds) {
  addInterface("eth0", 0, 0, "192.168.1.20");
  addInterface("eth1", 0, 0);
  tree.writeEtc("resolv.conf", "nameserver 192.0.2.1\n");
  // The first read fills the cache, and the ten seconds are counted from it.
  auto sampler = startNetworkSampler();
  tree.writeEtc("resolv.conf", "nameserver 192.0.2.2\n");
  time.advance(9s, *sampler);
  EXPECT_EQ(last().details.dns, std::vector<std::string>{"192.0.2.1"}) << "9 seconds: cached";
  time.advance(1s, *sampler);
  EXPECT_EQ(last().details.dns, std::vector<std::string>{"192.0.2.2"}) << "10 seconds: read again";

  tree.writeEtc("resolv.conf", "nameserver 192.0.2.3\n");
  // Only one second has passed since the last refresh, so the new server can appear only because
  // the primary interface changed from eth0 to eth1.
  removeInterface("eth0");
  time.advance(1s, *sampler);
  EXPECT_EQ(last().details.interfaceName, "eth1");
  EXPECT_EQ(last().details.dns, std::vector<std::string>{"192.0.2.3"})
      << "a new primary interface refreshes at once";
}

TEST_F(NetworkUsageSamplerTests, HistoryKeepsSixtySamplesAcrossPrimaryChanges) {
  addInterface("eth0", 0, 0, "192.168.1.20");
  auto sampler = startNetworkSampler();
  // The read at the start has no rate and adds no sample. The 61 reads here add one each, so the
  // oldest has to drop out to keep 60.
  for (int second = 1; second <= 61; ++second) {
    setCounters("eth0", static_cast<std::uint64_t>(second) * 100, 0);
    time.advance(1s, *sampler);
  }
  EXPECT_EQ(last().history.size(), 60u);
  EXPECT_EQ(last().history.back().date, time.clock->now());

  addInterface("wlan0", 0, 0);
  removeInterface("eth0");
  // The first read only gives wlan0 a baseline; the second can measure it.
  time.advance(1s, *sampler);
  time.advance(1s, *sampler);
  EXPECT_EQ(last().primary->interface, "wlan0");
  EXPECT_EQ(last().history.size(), 60u) << "a new primary does not empty the history";
}

TEST_F(NetworkUsageSamplerTests, NothingReadableLeavesAnEmptyButValidOverview) {
  // The list is now missing altogether, which is a different answer from a list without entries,
  // and the sampler still has to publish.
  failAddressList();
  auto sampler = startNetworkSampler(10);
  const NetworkOverview overview = last();
  EXPECT_TRUE(overview.interfaces.empty());
  EXPECT_FALSE(overview.primary.has_value());
  EXPECT_EQ(overview.details.mediaLabel, "\u2014");
  EXPECT_EQ(overview.details.linkKind, "Network");
  EXPECT_EQ(overview.sampledAt, distantPast);
  EXPECT_EQ(overview.freshnessLimit, 20) << "twice an interval of 10";
}

TEST_F(NetworkUsageSamplerTests, RestartingDropsBaselinesAndPublishesAClearedOverview) {
  addInterface("eth0", 0, 0, "192.168.1.20");
  auto sampler = startNetworkSampler();
  setCounters("eth0", 1'000, 0);
  time.advance(1s, *sampler);
  ASSERT_EQ(last().history.size(), 1u);
  sampler->stop();
  // Taken between stop and start, this count is also the index of the first value published after
  // the restart.
  const std::size_t before = recorder.count();
  setCounters("eth0", 5'000, 0);
  sampler->start();
  sampler->waitUntilIdle();
  const auto values = recorder.values();
  // At least two values must follow, the cleared overview and the first new read. The check is
  // fatal because the next line indexes the vector.
  ASSERT_GE(values.size(), before + 2);
  const NetworkOverview cleared = *values[before];
  EXPECT_TRUE(cleared.interfaces.empty());
  EXPECT_TRUE(cleared.history.empty());
  EXPECT_EQ(cleared.sampledAt, distantPast);
  EXPECT_EQ(last().primary->bytesInPerSec, 0) << "the first read after a start has no baseline";
}

TEST_F(NetworkUsageSamplerTests, WithoutAnInterfaceListOrAHistoryStoreThereIsNoSampler) {
  // Builds without starting, so an exception can only come from putting the sampler together.
  const auto build = [&](NetworkSamplerSources sources) {
    return makeSampler<NetworkUsageSampler>(1, "test.network", recorder.callback(),
                                            time.environment(), std::move(sources));
  };
  const auto interfaces = [] { return std::optional(std::vector<InterfaceAddressEntry>{}); };
  // The interface list is left out here and the store in the next case. The accepted case sets
  // neither a Wi-Fi source nor services, so those two are optional.
  EXPECT_THROW(
      build({.roots = tree.roots(), .http = http, .defaults = defaults, .historyStore = store}),
      std::invalid_argument);
  EXPECT_THROW(build({.roots = tree.roots(),
                      .addressList = interfaces,
                      .http = http,
                      .defaults = defaults,
                      .historyStore = nullptr}),
               std::invalid_argument);
  EXPECT_NO_THROW(build({.roots = tree.roots(),
                         .addressList = interfaces,
                         .http = http,
                         .defaults = defaults,
                         .historyStore = store}));
}

TEST_F(NetworkUsageSamplerTests, TheRealMachineIsReadWithoutFailing) {
  // The counters and interfaces are real, but the clock, preferences and history stay with the
  // fixture, and without an echo service no public address is asked for.
  NetworkSamplerSources sources{.roots = SystemRoots::machine(),
                                .addressList = NetworkInterfaces::readAddressList,
                                .http = http,
                                .defaults = defaults,
                                .historyStore = store};
  auto sampler = makeSampler<NetworkUsageSampler>(1, "test.network", recorder.callback(),
                                                  time.environment(), std::move(sources));
  sampler->start();
  sampler->waitUntilIdle();
  time.advance(1s, *sampler);
  const NetworkOverview overview = last();
  // Holds on any host: a primary interface is always listed, and a list never comes without a
  // primary.
  EXPECT_EQ(overview.primary.has_value(), !overview.interfaces.empty());
  for (const auto& usage : overview.interfaces) {
    EXPECT_GE(usage.bytesInPerSec, 0);
    EXPECT_FALSE(usage.interface.empty());
  }
  EXPECT_FALSE(overview.details.mediaLabel.empty());
}

TEST(NetworkOverviewTests, DerivedValuesAndRecentHistory) {
  // A fixed time makes the ages of the entries below exact, whatever the real date is.
  const Clock::WallTime now = Clock::WallTime(std::chrono::seconds(1'700'000'000));
  NetworkOverview overview = NetworkOverview::make({
      .ipHistory = {IPHistoryEntry{.date = now - 1h, .to = "a"},
                    IPHistoryEntry{.date = now - 23h, .to = "b"},
                    IPHistoryEntry{.date = now - 49h, .to = "c"}},
      .publicIPCity = "Tokyo",
      .publicIPCountry = "Japan",
  });
  // No code was given, so it has to be derived from the country name.
  EXPECT_EQ(overview.publicIPCountryCode, "JP");
  // The flag consists of the two regional indicator letters J and P, taken from the country code.
  EXPECT_EQ(overview.publicIPPlaceLabel(), "\U0001F1EF\U0001F1F5 Tokyo \u00b7 Japan");
  EXPECT_EQ(overview.publicIPFlagEmoji(), "\U0001F1EF\U0001F1F5");
  EXPECT_EQ(overview.totalThroughput(), 0);
  // No value, zero and a negative number all mean no limit.
  EXPECT_EQ(overview.ipHistoryInLastDays(std::nullopt, now).size(), 3u);
  EXPECT_EQ(overview.ipHistoryInLastDays(0, now).size(), 3u);
  EXPECT_EQ(overview.ipHistoryInLastDays(-2, now).size(), 3u);
  // One day keeps the entries of 1 and 23 hours and drops the one of 49; three days are 72 hours
  // and keep them all.
  EXPECT_EQ(overview.ipHistoryInLastDays(1, now).size(), 2u);
  EXPECT_EQ(overview.ipHistoryInLastDays(3, now).size(), 3u);
  // The constant empty overview shows a dash here, unlike an overview published after a failed
  // read, which says Network.
  EXPECT_EQ(NetworkOverview::empty().details.linkKind, "\u2014");
}

}  // namespace
}  // namespace corvane
