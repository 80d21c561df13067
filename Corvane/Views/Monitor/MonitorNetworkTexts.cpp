/*
 * Turns a NetworkOverview into display texts and bar fractions, keeping no state between calls. An
 * absent reading generally becomes the `missing` text with a progress of 0. Link speed comes from
 * two sources in different units, `transmitRateMbps` in megabits and `linkSpeedBps` in bytes per
 * second, so each use must convert or compare like with like.
 */
#include "Views/Monitor/MonitorNetworkTexts.hpp"

#include <algorithm>
#include <cmath>

#include <MonitorKit/Network/NetworkUsageSampler.hpp>
#include <PlatformKit/Text.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/Monitor/MonitorReadings.hpp"

namespace corvane::MonitorNetworkTexts {
namespace {

const std::string missing(Format::missingValue);

// Absent, zero, negative and NaN all count as no reading, which also makes the value fit to divide
// by.
bool positive(const std::optional<double>& value) {
  return value && *value > 0;
}

// Clamped to 0 ... 1; not a number gives 0.
double unit(double value) {
  // Testing `> 0` first is what catches NaN, since that comparison is false for it; std::clamp
  // would hand NaN back.
  return value > 0 ? std::min(value, 1.0) : 0;
}

// Only an absent value is replaced; a present but empty string stays empty.
std::string orMissing(const std::optional<std::string>& value) {
  return value ? *value : missing;
}

std::string decibels(std::optional<int> value) {
  return value ? std::to_string(*value) + " dBm" : missing;
}

// The member pointer `rate` picks the direction, so download and upload share one body. Progress
// is the share of the link, both in bytes per second: 2,500,000 on a link of 12,500,000 gives 0.2.
// Without a positive `linkSpeedBps` the bar is hidden and the division is skipped, even when a
// transmit rate is known.
Metric rateMetric(const char* key, const NetworkOverview& network,
                  double NetworkInterfaceUsage::*rate) {
  const std::optional<double>& link = network.details.linkSpeedBps;
  const std::optional<NetworkInterfaceUsage>& primary = network.primary;
  return {.title = L10n::string(key),
          .value = Format::rate(primary ? std::optional<double>((*primary).*rate) : std::nullopt),
          .progress = primary && positive(link) ? unit((*primary).*rate / *link) : 0,
          .showBar = positive(link)};
}

}  // namespace

// A positive transmit rate wins; otherwise bytes are converted to megabits. A link of 125,000,000
// bytes per second becomes 1000 and, being at the threshold, reads "1.0 Gbps".
std::string linkSpeedText(const NetworkConnectionDetails& details) {
  double megabits = 0;
  if (positive(details.transmitRateMbps)) {
    megabits = *details.transmitRateMbps;
  } else if (details.linkSpeedBps) {
    megabits = *details.linkSpeedBps * 8 / 1'000'000;
  } else {
    return missing;
  }
  return megabits >= 1000 ? MonitorReadings::plain("%.1f Gbps", megabits / 1000)
                          : MonitorReadings::plain("%.0f Mbps", megabits);
}

// Measures the transmit rate alone: a link known only by `linkSpeedBps` has a speed text but a
// progress of 0.
double linkSpeedProgress(const NetworkConnectionDetails& details) {
  return positive(details.transmitRateMbps)
             ? std::min(*details.transmitRateMbps / linkSpeedFullScale, 1.0)
             : 0;
}

// Maps -90 dBm to 0 and -30 dBm to 1, held at both ends: -60 gives 30 / 60 = 0.5.
double signalProgress(std::optional<int> rssi) {
  return rssi ? unit((static_cast<double>(*rssi) + 90) / 60) : 0;
}

// Either speed source is enough for a link to count as present. Without one the ring is empty and
// its centre shows `missing`, whatever `bandwidthUsage` holds.
Overview overview(const NetworkOverview& network) {
  const NetworkConnectionDetails& details = network.details;
  Overview made;
  made.linkPresent = positive(details.linkSpeedBps) || positive(details.transmitRateMbps);
  made.ringProgress = made.linkPresent ? network.bandwidthUsage : 0;
  made.ringCenter =
      made.linkPresent ? MonitorReadings::percent(network.bandwidthUsage * 100) : missing;
  // The order is relied on by the pane model, which pairs these entries with its keys and kinds by
  // index.
  made.metrics = {
      rateMetric("monitor.net.download", network, &NetworkInterfaceUsage::bytesInPerSec),
      rateMetric("monitor.net.upload", network, &NetworkInterfaceUsage::bytesOutPerSec),
      {.title = L10n::string("monitor.net.signal"),
       .value = decibels(details.rssi),
       .progress = signalProgress(details.rssi)},
      {.title = L10n::string("monitor.net.link_speed"),
       .value = linkSpeedText(details),
       .progress = linkSpeedProgress(details)}};
  return made;
}

// Drops each "/s", so a rate such as "3 MB/s" reads "3 MB". The search resumes at the same
// position because erasing moves the rest of the text there.
std::string headline(const NetworkOverview& network) {
  std::string text = Format::rate(network.totalThroughput());
  for (std::size_t at = text.find("/s"); at != std::string::npos; at = text.find("/s", at)) {
    text.erase(at, 2);
  }
  return text;
}

// An empty history counts as 1, so the text never speaks of zero samples. Clamping before the cast
// keeps a large size from overflowing the int.
int sampleCount(const NetworkOverview& network) {
  return static_cast<int>(std::clamp<std::size_t>(network.history.size(), 1, sampleLimit));
}

std::string sampleCountText(const NetworkOverview& network) {
  return L10n::format("monitor.net.last_ns", {sampleCount(network)});
}

// The generic name is recognised in both languages, since the kind may not match the current one.
// Any other kind passes through trimmed but untranslated.
std::string localizedLinkKind(std::string_view kind) {
  std::string trimmed = Text::trimmingWhitespaceAndNewlines(kind);
  if (trimmed == "Network" || trimmed == "网络") {
    return L10n::string("monitor.net.kind");
  }
  return trimmed;
}

// The switch is checked first, so an address that is already known stays hidden while the lookup
// is off. An empty address counts as still being probed.
std::string publicIPDetailLine(const NetworkConnectionDetails& details, bool lookupOn) {
  if (!lookupOn) {
    return L10n::string("monitor.ip.lookup_off");
  }
  if (details.publicIP && !details.publicIP->empty()) {
    return *details.publicIP;
  }
  return L10n::string("monitor.ip.probing");
}

// Both conditions must hold, and a preference that was never set counts as off.
bool publicIPLookupOn(const UserDefaults& defaults, bool echoAvailable) {
  return echoAvailable &&
         defaults.boolean(NetworkUsageSampler::publicIPLookupDefaultsKey).valueOr(false);
}

std::vector<Row> detailRows(const NetworkOverview& network, bool lookupOn) {
  const NetworkConnectionDetails& details = network.details;
  std::string localAddress = missing;
  // The IPv4 address from the details comes first; the primary interface's own address is only the
  // fallback.
  if (details.localIPv4) {
    localAddress = *details.localIPv4;
  } else if (network.primary && network.primary->ip) {
    localAddress = *network.primary->ip;
  }
  std::string location = missing;
  // The resolving text needs a known address that has no place yet; with neither, the row shows
  // `missing`.
  if (const std::optional<std::string> place = network.publicIPPlaceLabel()) {
    location = *place;
  } else if (details.publicIP) {
    location = L10n::string("monitor.net.resolving");
  }
  std::string dns;
  for (const std::string& server : details.dns) {
    dns += (dns.empty() ? "" : " / ") + server;
  }
  // The rows carry no key, only a label and a text, so their order here is the order in the list.
  // The transmit rate is tested for presence alone, so a rate of 0 reads "0 Mbps".
  return {
      {"SSID", orMissing(details.ssid)},
      {L10n::string("monitor.net.security"), orMissing(details.security)},
      {L10n::string("monitor.net.band"), orMissing(details.band)},
      {L10n::string("monitor.net.channel"), orMissing(details.channel)},
      {"RSSI", decibels(details.rssi)},
      {L10n::string("monitor.net.noise"), decibels(details.noise)},
      {L10n::string("monitor.net.phy"), orMissing(details.phyMode)},
      {L10n::string("monitor.net.tx_rate"),
       details.transmitRateMbps ? MonitorReadings::plain("%.0f Mbps", *details.transmitRateMbps)
                                : missing},
      {L10n::string("monitor.net.local_ip"), localAddress},
      {L10n::string("monitor.net.public_ip"), publicIPDetailLine(details, lookupOn)},
      {L10n::string("monitor.net.location"), location},
      {L10n::string("monitor.net.mac"), orMissing(details.mac)},
      {L10n::string("monitor.net.gateway"), orMissing(details.gateway)},
      {"DNS", details.dns.empty() ? missing : dns},
  };
}

}  // namespace corvane::MonitorNetworkTexts
