/*
 * Decodes nl80211 replies into plain facts and derives the Wi-Fi state from them. Each parse
 * function copies the reply into an aligned buffer, splits it into a table of attribute pointers,
 * opens the nested attribute it needs and copies values out, because the pointers die with the
 * buffer. `securityOf`, `channelOf` and `phyModeOf` then classify those facts, and
 * `interfaceState` combines the results. Nothing is kept between calls.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include <linux/nl80211.h>
#include <netlink/attr.h>

#include <MonitorKit/Network/Detail/Nl80211Parsing.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail::Nl80211 {
namespace {

// nla_parse wants writable, 4-byte aligned attributes; replies are copied into such a buffer.
class AttributeBuffer {
 public:
  // Rounds up to whole words, so 5 bytes take 2 words, while `size_` keeps the true byte count and
  // the padding is not parsed as attributes.
  explicit AttributeBuffer(Bytes bytes) : words_((bytes.size() + 3) / 4) {
    if (!bytes.empty()) {
      std::memcpy(words_.data(), bytes.data(), bytes.size());
    }
    size_ = static_cast<int>(bytes.size());
  }
  [[nodiscard]] nlattr* head() { return reinterpret_cast<nlattr*>(words_.data()); }
  [[nodiscard]] int size() const { return size_; }

 private:
  std::vector<std::uint32_t> words_;
  int size_ = 0;
};

// The table has one slot more than the highest attribute type, which is what `nla_parse` expects
// as its limit. No policy is passed, so attribute lengths go unchecked here and each reader has to
// test them before taking a value.
template <std::size_t Count>
bool parse(std::array<nlattr*, Count>& table, nlattr* head, int size) {
  return nla_parse(table.data(), static_cast<int>(Count) - 1, head, size, nullptr) == 0;
}

template <std::size_t Count>
bool parseNested(std::array<nlattr*, Count>& table, nlattr* nested) {
  return nla_parse_nested(table.data(), static_cast<int>(Count) - 1, nested, nullptr) == 0;
}

std::optional<std::uint32_t> u32(nlattr* attribute) {
  if (attribute == nullptr || nla_len(attribute) < 4) {
    return std::nullopt;
  }
  return nla_get_u32(attribute);
}

std::optional<std::string> utf8Text(nlattr* attribute) {
  if (attribute == nullptr || nla_len(attribute) <= 0) {
    return std::nullopt;
  }
  // Built from the attribute's length, since a terminator is not guaranteed; the text is then cut
  // at the first NUL if there is one.
  std::string text(static_cast<const char*>(nla_data(attribute)),
                   static_cast<std::size_t>(nla_len(attribute)));
  if (const auto end = text.find('\0'); end != std::string::npos) {
    text.resize(end);
  }
  // Text that is empty or does not decode to Unicode scalars counts as absent.
  if (text.empty() || !Text::scalars(text)) {
    return std::nullopt;
  }
  return text;
}

// Key management suites of an RSN or WPA element body from `offset` (the group cipher), in
// the given organisation's numbering; nothing when the body is too short.
std::optional<std::set<int>> keyManagementSuites(Bytes body, std::size_t offset,
                                                 std::array<std::uint8_t, 3> organisation) {
  // Reads a little-endian 16-bit count, so bytes 02 00 mean 2; nothing if it would run past the
  // body.
  auto count = [&](std::size_t at) -> std::optional<std::size_t> {
    if (at + 2 > body.size()) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(body[at] | (body[at + 1] << 8));
  };
  std::size_t at = offset + 4;  // group cipher suite
  const auto pairwise = count(at);
  if (!pairwise) {
    return std::nullopt;
  }
  // Steps over the pairwise count and its 4-byte suites. In an RSN body with offset 2 and one
  // pairwise suite, the counts lie at 6 and 12 and the first key management suite at 14.
  at += 2 + 4 * *pairwise;
  const auto suites = count(at);
  if (!suites) {
    return std::nullopt;
  }
  at += 2;
  std::set<int> found;
  // A count larger than the data ends the loop at the last whole suite, and the suites found so
  // far are kept.
  for (std::size_t index = 0; index < *suites && at + 4 <= body.size(); ++index, at += 4) {
    // Suites of other organisations are skipped, because their type numbers follow a different
    // list.
    if (std::equal(organisation.begin(), organisation.end(), body.begin() + at)) {
      found.insert(body[at + 3]);
    }
  }
  return found;
}

bool intersects(const std::set<int>& suites, std::initializer_list<int> wanted) {
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](int suite) { return suites.contains(suite); });
}

}  // namespace

std::optional<InterfaceFacts> parseInterface(Bytes attributes) {
  AttributeBuffer buffer(attributes);
  std::array<nlattr*, NL80211_ATTR_MAX + 1> table{};
  if (!parse(table, buffer.head(), buffer.size())) {
    return std::nullopt;
  }
  return InterfaceFacts{
      .ifindex = u32(table[NL80211_ATTR_IFINDEX]),
      .name = utf8Text(table[NL80211_ATTR_IFNAME]),
      .ssid = utf8Text(table[NL80211_ATTR_SSID]),
      .frequencyMHz = u32(table[NL80211_ATTR_WIPHY_FREQ]),
      .channelWidth = u32(table[NL80211_ATTR_CHANNEL_WIDTH]),
  };
}

std::optional<StationFacts> parseStation(Bytes attributes) {
  AttributeBuffer buffer(attributes);
  std::array<nlattr*, NL80211_ATTR_MAX + 1> table{};
  std::array<nlattr*, NL80211_STA_INFO_MAX + 1> station{};
  if (!parse(table, buffer.head(), buffer.size()) || table[NL80211_ATTR_STA_INFO] == nullptr ||
      !parseNested(station, table[NL80211_ATTR_STA_INFO])) {
    return std::nullopt;
  }
  StationFacts facts;
  if (nlattr* signal = station[NL80211_STA_INFO_SIGNAL];
      signal != nullptr && nla_len(signal) >= 1) {
    // The byte holds a signed value: 0xC4 reads as 196 and becomes -60 dBm through the cast.
    facts.signalDbm = static_cast<std::int8_t>(nla_get_u8(signal));
  }
  std::array<nlattr*, NL80211_RATE_INFO_MAX + 1> rate{};
  if (station[NL80211_STA_INFO_TX_BITRATE] != nullptr &&
      parseNested(rate, station[NL80211_STA_INFO_TX_BITRATE])) {
    // The 32-bit rate goes first, as the 16-bit one cannot express more than 6553.5 Mbit/s. Both
    // count in steps of 100 kbit/s, so 8667 gives 866.7.
    if (const auto wide = u32(rate[NL80211_RATE_INFO_BITRATE32])) {
      facts.transmitRateMbps = *wide / 10.0;
    } else if (nlattr* narrow = rate[NL80211_RATE_INFO_BITRATE];
               narrow != nullptr && nla_len(narrow) >= 2) {
      facts.transmitRateMbps = nla_get_u16(narrow) / 10.0;
    }
    // Tested from newest to oldest, so the newest generation wins if several are present. Without
    // rate information the field stays empty, which `phyModeOf` tells apart from legacy.
    facts.transmitGeneration = rate[NL80211_RATE_INFO_EHT_MCS] != nullptr   ? RateGeneration::eht
                               : rate[NL80211_RATE_INFO_HE_MCS] != nullptr  ? RateGeneration::he
                               : rate[NL80211_RATE_INFO_VHT_MCS] != nullptr ? RateGeneration::vht
                               : rate[NL80211_RATE_INFO_MCS] != nullptr     ? RateGeneration::ht
                                                                        : RateGeneration::legacy;
  }
  return facts;
}

std::optional<NetworkFacts> parseNetwork(Bytes attributes) {
  AttributeBuffer buffer(attributes);
  std::array<nlattr*, NL80211_ATTR_MAX + 1> table{};
  std::array<nlattr*, NL80211_BSS_MAX + 1> network{};
  if (!parse(table, buffer.head(), buffer.size()) || table[NL80211_ATTR_BSS] == nullptr ||
      !parseNested(network, table[NL80211_ATTR_BSS])) {
    return std::nullopt;
  }
  NetworkFacts facts;
  // An absent status compares unequal, so such a network counts as not associated.
  facts.associated = u32(network[NL80211_BSS_STATUS]) == NL80211_BSS_STATUS_ASSOCIATED;
  if (nlattr* capability = network[NL80211_BSS_CAPABILITY];
      capability != nullptr && nla_len(capability) >= 2) {
    facts.capability = nla_get_u16(capability);
  }
  // Beacon elements stand in only when the general set is absent.
  nlattr* elements = network[NL80211_BSS_INFORMATION_ELEMENTS] != nullptr
                         ? network[NL80211_BSS_INFORMATION_ELEMENTS]
                         : network[NL80211_BSS_BEACON_IES];
  if (elements != nullptr && nla_len(elements) > 0) {
    const auto* data = static_cast<const std::uint8_t*>(nla_data(elements));
    facts.informationElements.assign(data, data + nla_len(elements));
  }
  return facts;
}

WiFiSecurity securityOf(std::optional<std::uint16_t> capability, Bytes elements) {
  constexpr std::uint16_t privacy = 0x0010;
  std::optional<std::set<int>> rsn;
  std::optional<std::set<int>> wpa;
  // Walks elements made of an id byte, a length byte and a body. One that claims more bytes than
  // remain ends the walk, and what was found before it still counts.
  for (std::size_t at = 0; at + 2 <= elements.size();) {
    const std::uint8_t id = elements[at];
    const std::size_t length = elements[at + 1];
    if (at + 2 + length > elements.size()) {
      break;
    }
    const Bytes body = elements.subspan(at + 2, length);
    // Only the first RSN element is used. Offset 2 skips the version field in front of the group
    // cipher.
    if (id == 48 && !rsn) {
      // A damaged element still means "protected somehow": unknown, never open.
      rsn = keyManagementSuites(body, 2, {0x00, 0x0F, 0xAC}).value_or(std::set<int>{});
    } else if (id == 221 && !wpa && length >= 6 && body[0] == 0x00 && body[1] == 0x50 &&
               body[2] == 0xF2 && body[3] == 0x01) {
      // Here the offset is 6: four bytes of organisation and type, checked above, then the
      // two-byte version. The length test comes first so that those bytes can be read.
      wpa = keyManagementSuites(body, 6, {0x00, 0x50, 0xF2}).value_or(std::set<int>{});
    }
    at += 2 + length;
  }
  // An RSN element decides the result; the older WPA element then serves only to recognise mixed
  // networks.
  if (rsn) {
    const bool sae = intersects(*rsn, {8, 9, 24, 25});
    const bool personal = intersects(*rsn, {2, 4, 6});
    const bool suiteB = intersects(*rsn, {11, 12, 13});
    const bool enterprise = intersects(*rsn, {1, 3, 5});
    // The order of these tests sets the priority. Suites {2, 8} give `wpa3Transition`, {8} alone
    // gives `wpa3Personal`, and {1, 12} gives `wpa3Enterprise` because the suite B test precedes
    // the enterprise one.
    if (sae) {
      return personal ? WiFiSecurity::wpa3Transition : WiFiSecurity::wpa3Personal;
    }
    if (suiteB) {
      return WiFiSecurity::wpa3Enterprise;
    }
    if (enterprise) {
      return wpa && wpa->contains(1) ? WiFiSecurity::wpaEnterpriseMixed
                                     : WiFiSecurity::wpa2Enterprise;
    }
    if (personal) {
      return wpa && wpa->contains(2) ? WiFiSecurity::wpaPersonalMixed : WiFiSecurity::wpa2Personal;
    }
    if (rsn->contains(18)) {
      return WiFiSecurity::owe;
    }
    return WiFiSecurity::unknown;
  }
  if (wpa) {
    if (wpa->contains(2)) {
      return WiFiSecurity::wpaPersonal;
    }
    return wpa->contains(1) ? WiFiSecurity::wpaEnterprise : WiFiSecurity::unknown;
  }
  if (!capability) {
    return WiFiSecurity::unknown;
  }
  // With neither element present, the privacy bit alone separates WEP from an open network.
  return (*capability & privacy) != 0 ? WiFiSecurity::wep : WiFiSecurity::none;
}

std::optional<WiFiChannel> channelOf(std::optional<std::uint32_t> frequencyMHz,
                                     std::optional<std::uint32_t> channelWidth) {
  if (!frequencyMHz) {
    return std::nullopt;
  }
  const std::uint32_t frequency = *frequencyMHz;
  WiFiChannel channel;
  // Channel 14 lies off the 5 MHz grid; the formula below would give 15.
  if (frequency == 2484) {
    channel = {.number = 14, .band = 1};
  } else if (frequency >= 2407 && frequency < 2484) {
    // For example, 2437 MHz gives (2437 - 2407) / 5 = 6.
    channel = {.number = static_cast<int>((frequency - 2407) / 5), .band = 1};
  } else if (frequency >= 5950 && frequency <= 7125) {
    channel = {.number = static_cast<int>((frequency - 5950) / 5), .band = 3};
  } else if (frequency == 5935) {
    // Must come before the 5 GHz range, which also contains 5935 and would make it channel 187.
    channel = {.number = 2, .band = 3};
  } else if (frequency >= 5000 && frequency < 5950) {
    // For example, 5180 MHz gives channel 36.
    channel = {.number = static_cast<int>((frequency - 5000) / 5), .band = 2};
  } else if (frequency >= 4910 && frequency <= 4980) {
    channel = {.number = static_cast<int>((frequency - 4000) / 5), .band = 0};
  } else {
    return std::nullopt;
  }
  // A missing width counts as 20 MHz. A width not listed keeps the channel but reports width 0.
  switch (channelWidth.value_or(NL80211_CHAN_WIDTH_20)) {
    case NL80211_CHAN_WIDTH_20_NOHT:
    case NL80211_CHAN_WIDTH_20:
      channel.width = 1;
      break;
    case NL80211_CHAN_WIDTH_40:
      channel.width = 2;
      break;
    case NL80211_CHAN_WIDTH_80:
      channel.width = 3;
      break;
    case NL80211_CHAN_WIDTH_80P80:
    case NL80211_CHAN_WIDTH_160:
      channel.width = 4;
      break;
    default:
      channel.width = 0;
  }
  return channel;
}

WiFiPHYMode phyModeOf(const StationFacts& station, int band) {
  if (!station.transmitGeneration) {
    return WiFiPHYMode::none;
  }
  switch (*station.transmitGeneration) {
    case RateGeneration::eht:
      return WiFiPHYMode::be;
    case RateGeneration::he:
      return WiFiPHYMode::ax;
    case RateGeneration::vht:
      return WiFiPHYMode::ac;
    case RateGeneration::ht:
      return WiFiPHYMode::n;
    case RateGeneration::legacy:
      break;
  }
  // A legacy rate does not name its standard, so the band has to decide.
  if (band == 2 || band == 3) {
    return WiFiPHYMode::a;
  }
  if (band == 1) {
    // In band 1, a rate of 11 Mbit/s or less means b and a higher one such as 54 means g; a
    // missing rate counts as 0.
    return station.transmitRateMbps.value_or(0) <= 11 ? WiFiPHYMode::b : WiFiPHYMode::g;
  }
  return WiFiPHYMode::none;
}

WiFiInterfaceState interfaceState(const InterfaceFacts& interface,
                                  const std::optional<StationFacts>& station,
                                  const std::optional<NetworkFacts>& network,
                                  std::optional<int> noiseDbm) {
  WiFiInterfaceState state{.powerOn = true, .ssid = interface.ssid};
  state.channel = channelOf(interface.frequencyMHz, interface.channelWidth);
  if (station) {
    state.rssi = station->signalDbm;
    state.transmitRateMbps = station->transmitRateMbps.value_or(0);
    // Without a channel the band is 0, so a legacy rate gives no mode, while newer generations are
    // still recognised.
    state.phyMode = phyModeOf(*station, state.channel ? state.channel->band : 0);
  }
  // Noise and security describe a joined network, so without an SSID both keep their defaults even
  // if `network` is given.
  if (interface.ssid) {
    state.noise = noiseDbm;
    if (network) {
      state.security = securityOf(network->capability, network->informationElements);
    }
  }
  return state;
}

}  // namespace corvane::Detail::Nl80211
