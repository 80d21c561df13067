/*
 * Builds one network overview per read and publishes it. A read first turns the interface list and
 * kernel counters into rates by comparing them with the previous read, then picks the primary
 * interface, adds Wi-Fi, gateway and name server details, and asks the PublicAddressLookup for the
 * public address state. Rates need two reads with the interface present in both, so the first read
 * after a start reports 0 and leaves sampledAt at distantPast. The two commands run on the queue,
 * and what they publish is the last overview with only its public address fields replaced.
 */
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <net/if.h>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <MonitorKit/Network/NetworkUsageSampler.hpp>
#include <MonitorKit/Network/WiFiReader.hpp>

namespace corvane {
namespace {

// For example, 5,000 bytes now against 2,000 two seconds ago gives 1,500. The caller must pass
// seconds above 0, as it is the divisor.
double bytesPerSecond(std::uint64_t total, std::uint64_t previous, double seconds) {
  // A counter that went down was reset (the interface came back): no traffic to report.
  return total >= previous ? static_cast<double>(total - previous) / seconds : 0;
}

// Checked before any member is built from them.
NetworkSamplerSources&& checked(NetworkSamplerSources&& sources) {
  if (!sources.addressList) {
    throw std::invalid_argument("NetworkUsageSampler: no interface list");
  }
  if (!sources.historyStore) {
    throw std::invalid_argument("NetworkUsageSampler: no public address history store");
  }
  return std::move(sources);
}

}  // namespace

// checked hands back the object it was given, so only roots is taken out there and later members
// can still move their own parts. Members are built in declaration order: roots_ and wifi_ must
// stay declared before wifiReader_, which uses both.
NetworkUsageSampler::NetworkUsageSampler(int interval, std::string queueLabel, Callback callback,
                                         SamplerEnvironment environment, Sources sources)
    : Sampler(interval, std::move(queueLabel), std::move(callback), environment),
      roots_(checked(std::move(sources)).roots),
      addressList_(std::move(sources.addressList)),
      wifi_(std::move(sources.wifi)),
      contextReader_(roots_),
      wifiReader_(wifi_ ? nullptr : std::make_unique<WiFiReader>(roots_)),
      publicAddress_(std::make_shared<PublicAddressLookup>(PublicAddressLookup::Dependencies{
          .http = sources.http,
          .defaults = sources.defaults,
          .historyStore = std::move(sources.historyStore),
          .services = std::move(sources.services),
          .clock = std::move(environment.clock),
      })) {}

// Defined here because the header only declares WiFiReader, and destroying the unique_ptr to it
// needs the full type.
NetworkUsageSampler::~NetworkUsageSampler() = default;

void NetworkUsageSampler::setup() {
  publicAddress_->restore();
}

bool NetworkUsageSampler::isPublicIPLookupEnabled() const {
  return publicAddress_->isEnabled();
}

void NetworkUsageSampler::waitForPublicAddressRequests() {
  publicAddress_->waitForRequests();
}

// Starts from the last published value so that rates, interfaces and sampledAt survive; before the
// first publish it starts from the empty overview. The caller publishes the result.
NetworkOverview NetworkUsageSampler::republished(const PublicAddressState& state) const {
  NetworkOverview overview = value().value_or(NetworkOverview::empty());
  overview.details.publicIP = state.confirmedPublicIP;
  overview.ipHistory = state.ipHistory;
  overview.publicIPCity = state.city;
  overview.publicIPCountry = state.country;
  overview.publicIPCountryCode = CountryFlag::storedCode(state.countryCode, state.country);
  overview.publicIPConfirmedSince = state.confirmedSince;
  return overview;
}

void NetworkUsageSampler::applyPublicIPLookupPreference(bool enabled) {
  performOnQueue([this, enabled] {
    if (enabled) {
      publicAddress_->switchOn();
      return;
    }
    publish(republished(publicAddress_->switchOff()));
  });
}

void NetworkUsageSampler::clearIPHistory() {
  performOnQueue([this] { publish(republished(publicAddress_->clearHistory())); });
}

std::optional<WiFiInterfaceState> NetworkUsageSampler::wifiState() {
  return wifi_ ? wifi_() : wifiReader_->read();
}

// Each interface that passes gets a usage record and becomes the baseline for the next call. One
// whose counters cannot be read is not counted, so it loses its baseline too.
std::vector<NetworkInterfaceUsage> NetworkUsageSampler::collectInterfaces() {
  measuredRateInterfaces_.clear();
  const std::optional<std::vector<InterfaceAddressEntry>> entries = addressList_();
  if (!entries) {
    // Without a list the old baselines are dropped, so the next successful call measures no rates
    // and only sets new baselines.
    previous_.clear();
    return {};
  }
  const Clock::WallTime now = clock().now();
  std::vector<NetworkInterfaceUsage> interfaces;
  std::set<std::string> counted;
  for (const InterfaceAddressEntry& entry : *entries) {
    if ((entry.flags & IFF_UP) == 0 || (entry.flags & IFF_LOOPBACK) != 0 ||
        !entry.hasLinkLevelEntry || counted.contains(entry.name)) {
      continue;
    }
    const std::optional<InterfaceCounters> counters =
        NetworkInterfaces::readCounters(roots_, entry.name);
    if (!counters) {
      continue;
    }
    counted.insert(entry.name);
    NetworkInterfaceUsage usage{
        .interface = entry.name,
        .displayName = NetworkInterfaces::displayName(entry.name),
        .totalIn = counters->received,
        .totalOut = counters->sent,
        .ip = entry.ipv4,
    };
    if (const auto found = previous_.find(entry.name); found != previous_.end()) {
      const double seconds = std::chrono::duration<double>(now - found->second.timestamp).count();
      // If the wall clock stood still or went back there is no valid divisor: the rates stay 0,
      // the interface is not marked as measured, and the baseline below is still replaced.
      if (seconds > 0) {
        measuredRateInterfaces_.insert(entry.name);
        usage.bytesInPerSec = bytesPerSecond(counters->received, found->second.bytesIn, seconds);
        usage.bytesOutPerSec = bytesPerSecond(counters->sent, found->second.bytesOut, seconds);
      }
    }
    previous_.insert_or_assign(entry.name, Counters{counters->received, counters->sent, now});
    interfaces.push_back(std::move(usage));
  }
  // An interface that went away or down starts afresh when it returns.
  std::erase_if(previous_, [&](const auto& item) { return !counted.contains(item.first); });
  return interfaces;
}

const NetworkUsageSampler::ConnectionContext& NetworkUsageSampler::networkContext(
    const std::optional<std::string>& interface) {
  const Clock::WallTime now = clock().now();
  // lastRefresh begins at distantPast, so the first call refreshes. A change of primary, say eth0
  // to wlan0, refreshes before the 10 seconds are over because the hardware address belongs to one
  // interface.
  if (context_.lastRefresh + contextRefreshInterval <= now || interface != context_.macInterface) {
    context_.gateway = contextReader_.defaultGateway();
    context_.dns = contextReader_.dnsServers();
    context_.macInterface = interface;
    context_.mac = interface ? contextReader_.macAddress(*interface) : std::nullopt;
    context_.lastRefresh = now;
  }
  return context_;
}

void NetworkUsageSampler::read() {
  std::vector<NetworkInterfaceUsage> interfaces = collectInterfaces();
  const std::optional<std::string> primaryName = NetworkInterfaces::pickPrimary(interfaces);
  for (NetworkInterfaceUsage& usage : interfaces) {
    usage.isPrimary = primaryName && usage.interface == *primaryName;
  }
  std::stable_sort(interfaces.begin(), interfaces.end(), [](const auto& a, const auto& b) {
    if (a.isPrimary != b.isPrimary) {
      return a.isPrimary;
    }
    return a.bytesInPerSec + a.bytesOutPerSec > b.bytesInPerSec + b.bytesOutPerSec;
  });
  std::optional<NetworkInterfaceUsage> primary;
  if (!interfaces.empty()) {
    const auto marked = std::find_if(interfaces.begin(), interfaces.end(),
                                     [](const auto& usage) { return usage.isPrimary; });
    primary = marked != interfaces.end() ? *marked : interfaces.front();
  }

  const WiFiPack wifi = WiFiDetails::pack(wifiState());
  const ConnectionContext& context =
      networkContext(primary ? std::optional(primary->interface) : std::nullopt);
  std::optional<double> linkSpeed;
  // Megabits become bytes per second: 100 Mbit/s gives 12,500,000. A missing or zero rate leaves
  // linkSpeed empty, which also keeps the division further down from dividing by zero.
  if (wifi.transmitRateMbps && *wifi.transmitRateMbps > 0) {
    linkSpeed = *wifi.transmitRateMbps * 1'000'000 * 0.125;
  }

  // The state is taken before fetchIfDue runs below, so whatever that request brings can appear in
  // a later read at the earliest.
  PublicAddressState publicAddress = publicAddress_->observe({
      .interfaceName = primary ? std::optional(primary->interface) : std::nullopt,
      .localIPv4 = primary ? primary->ip : std::nullopt,
      .ssid = wifi.ssid,
  });
  NetworkOverview overview;
  overview.publicIPCity = std::move(publicAddress.city);
  overview.publicIPCountry = std::move(publicAddress.country);
  overview.publicIPCountryCode = std::move(publicAddress.countryCode);
  overview.publicIPConfirmedSince = publicAddress.confirmedSince;
  overview.ipHistory = std::move(publicAddress.ipHistory);

  std::string mediaLabel = "\u2014";
  if (wifi.mediaLabel) {
    mediaLabel = *wifi.mediaLabel;
  } else if (primary) {
    mediaLabel = NetworkInterfaces::isEthernetOrWiFi(primary->interface) ? "Ethernet / Wi\u2011Fi"
                                                                         : primary->interface;
  }
  overview.details = NetworkConnectionDetails{
      .mediaLabel = std::move(mediaLabel),
      .linkKind = wifi.linkKind.value_or("Network"),
      .ssid = wifi.ssid,
      .security = wifi.security,
      .band = wifi.band,
      .channel = wifi.channel,
      .rssi = wifi.rssi,
      .noise = wifi.noise,
      .phyMode = wifi.phyMode,
      .transmitRateMbps = wifi.transmitRateMbps,
      .linkSpeedBps = linkSpeed,
      .localIPv4 = primary ? primary->ip : std::nullopt,
      .publicIP = std::move(publicAddress.confirmedPublicIP),
      .mac = context.mac,
      .gateway = context.gateway,
      .dns = context.dns,
      .interfaceName = primary ? std::optional(primary->interface) : std::nullopt,
  };

  const Clock::WallTime now = clock().now();
  // A rate of 0 may mean idle or not measured; only the set filled by collectInterfaces tells them
  // apart.
  const bool measured = primary && measuredRateInterfaces_.contains(primary->interface);
  if (measured) {
    history_.push_back({now, primary->bytesInPerSec, primary->bytesOutPerSec});
    if (history_.size() > historyLimit) {
      history_.erase(history_.begin(), history_.end() - historyLimit);
    }
  }
  if (linkSpeed) {
    // At 1,250,000 bytes per second on a 12,500,000 link the share is 0.1. Both directions count
    // against the one link speed, and the cap holds the result at 1.
    const double total = primary ? primary->bytesInPerSec + primary->bytesOutPerSec : 0;
    overview.bandwidthUsage = std::min(total / *linkSpeed, 1.0);
  }

  if (publicAddress_->isEnabled()) {
    publicAddress_->fetchIfDue();
  } else {
    overview.details.publicIP.reset();
  }

  // Other kinds, such as docker0, take part in choosing the primary but are left out of the
  // published list unless chosen. Filtering earlier would change that choice.
  std::erase_if(interfaces, [](const NetworkInterfaceUsage& usage) {
    return !NetworkInterfaces::isEthernetOrWiFi(usage.interface) &&
           !NetworkInterfaces::isTunnel(usage.interface) && !usage.isPrimary;
  });
  overview.interfaces = std::move(interfaces);
  overview.primary = std::move(primary);
  overview.history = history_;
  overview.sampledAt = measured ? now : distantPast;
  overview.freshnessLimit = freshnessLimit(interval());
  publish(NetworkOverview::make(std::move(overview)));
}

// Old baselines would spread the traffic of the whole pause over the first new read, and old
// samples would join the history across the gap. Connection details and public address fields of
// the last overview are kept.
void NetworkUsageSampler::samplingDidStart() {
  previous_.clear();
  measuredRateInterfaces_.clear();
  history_.clear();
  NetworkOverview cleared = value().value_or(NetworkOverview::empty());
  cleared.interfaces.clear();
  cleared.primary.reset();
  cleared.history.clear();
  cleared.bandwidthUsage = 0;
  cleared.sampledAt = distantPast;
  publish(std::move(cleared));
}

}  // namespace corvane
