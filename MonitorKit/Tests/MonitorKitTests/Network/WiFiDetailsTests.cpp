/*
 * Tests the path from raw nl80211 attributes to display texts, with no wireless device needed.
 * KernelReply, text, concat, rsn and wpa build the input bytes. The parse functions turn such
 * bytes into interface, station and network records, interfaceState merges these into one
 * WiFiInterfaceState, and pack turns a state into strings. The tests begin at the display end, go
 * on to the rules for security, channel and PHY mode, and finish with whole and damaged replies.
 * Tests share no state, since each builds its own input.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <linux/nl80211.h>
#include <netlink/attr.h>
#include <netlink/msg.h>

#include <MonitorKit/Network/Detail/Nl80211Parsing.hpp>
#include <MonitorKit/Network/WiFiDetails.hpp>

namespace corvane {
namespace {

namespace Nl80211 = Detail::Nl80211;
using Bytes = std::vector<std::uint8_t>;

// Builds the attribute stream of one nl80211 reply the way the kernel lays it out.
class KernelReply {
 public:
  // The message is freed with nlmsg_free when the builder goes, so a builder used as a temporary
  // must be read through attributes() within the same expression.
  KernelReply() : message_(nlmsg_alloc(), nlmsg_free) {}
  KernelReply& u8(int type, std::uint8_t value) {
    nla_put_u8(message_.get(), type, value);
    return *this;
  }
  KernelReply& u16(int type, std::uint16_t value) {
    nla_put_u16(message_.get(), type, value);
    return *this;
  }
  KernelReply& u32(int type, std::uint32_t value) {
    nla_put_u32(message_.get(), type, value);
    return *this;
  }
  // nla_put copies the payload into the message, so the caller may pass a temporary.
  KernelReply& bytes(int type, const Bytes& value) {
    nla_put(message_.get(), type, static_cast<int>(value.size()), value.data());
    return *this;
  }
  // Adds an empty container attribute and remembers where it starts; whatever is put next lands
  // inside it until close(). Containers may be nested, as the bitrate inside the station info is.
  KernelReply& open(int type) {
    nests_.push_back(nla_nest_start(message_.get(), type));
    return *this;
  }
  // nla_nest_end writes the final length into the container's header, so it must run after the
  // last child was added. Containers close innermost first, and each call needs an earlier open(),
  // because back() on an empty vector is undefined.
  KernelReply& close() {
    nla_nest_end(message_.get(), nests_.back());
    nests_.pop_back();
    return *this;
  }
  // Passes a family header length of 0, so the result starts at the first attribute, right after
  // the netlink header. The bytes are copied and therefore outlive the builder.
  [[nodiscard]] Bytes attributes() const {
    nlmsghdr* header = nlmsg_hdr(message_.get());
    const auto* data = reinterpret_cast<const std::uint8_t*>(nlmsg_attrdata(header, 0));
    return Bytes(data, data + nlmsg_attrlen(header, 0));
  }

 private:
  std::unique_ptr<nl_msg, void (*)(nl_msg*)> message_;
  // Containers still open, innermost last. The pointers lead into the buffer of message_ and own
  // nothing.
  std::vector<nlattr*> nests_;
};

Bytes text(const std::string& value) {
  return Bytes(value.begin(), value.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) {
    joined.insert(joined.end(), part.begin(), part.end());
  }
  return joined;
}

// An RSN element with CCMP and the given key management suites of 00-0F-AC.
Bytes rsn(std::initializer_list<std::uint8_t> suites) {
  // The second to last byte is the suite count, which has to agree with the suites appended below.
  Bytes body = {0x01,
                0x00,
                0x00,
                0x0F,
                0xAC,
                0x04,
                0x01,
                0x00,
                0x00,
                0x0F,
                0xAC,
                0x04,
                static_cast<std::uint8_t>(suites.size()),
                0x00};
  for (const std::uint8_t suite : suites) {
    body.insert(body.end(), {0x00, 0x0F, 0xAC, suite});
  }
  // The size is taken before the insertion, so the length byte leaves out the two header bytes.
  // With rsn({2, 8}) the body has 14 + 2 * 4 = 22 bytes, and the element is 48, 22 and then the
  // body, 24 bytes in all.
  body.insert(body.begin(), {48, static_cast<std::uint8_t>(body.size())});
  return body;
}

// A WPA (vendor) element with TKIP and one key management suite of 00-50-F2.
Bytes wpa(std::uint8_t suite) {
  // The suite is the last byte, so the body has 22 bytes whichever suite is given.
  Bytes body = {0x00, 0x50, 0xF2, 0x01, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x02, 0x01,
                0x00, 0x00, 0x50, 0xF2, 0x02, 0x01, 0x00, 0x00, 0x50, 0xF2, suite};
  body.insert(body.begin(), {221, static_cast<std::uint8_t>(body.size())});
  return body;
}

// Security codes are written as plain integers, so renumbering the enum fails here. A code without
// a name, -1 included, gives the dash and not an empty text. bandLabel differs: an unknown band
// gives no value at all, which lets pack leave the band out.
TEST(WiFiDetailsTests, NamesFollowTheTables) {
  const std::string dash = "\u2014";
  for (const auto& [code, name] :
       std::vector<std::pair<int, std::string>>{{0, "Open"},
                                                {1, "WEP"},
                                                {2, "WPA Personal"},
                                                {3, "WPA Personal Mixed"},
                                                {4, "WPA2 Personal"},
                                                {5, dash},
                                                {6, dash},
                                                {7, "WPA Enterprise"},
                                                {8, dash},
                                                {9, "WPA2 Enterprise"},
                                                {10, dash},
                                                {11, "WPA3 Personal"},
                                                {12, "WPA3 Enterprise"},
                                                {13, dash},
                                                {14, dash},
                                                {-1, dash}}) {
    EXPECT_EQ(WiFiDetails::securityName(static_cast<WiFiSecurity>(code)), name) << code;
  }
  EXPECT_EQ(WiFiDetails::phyModeName(WiFiPHYMode::ax), "802.11ax (HE)");
  EXPECT_EQ(WiFiDetails::phyModeName(WiFiPHYMode::n), "802.11n (HT)");
  // phyModeOf can return this mode, yet it has no name of its own and shows as the dash.
  EXPECT_EQ(WiFiDetails::phyModeName(WiFiPHYMode::be), dash);
  EXPECT_EQ(WiFiDetails::phyModeName(WiFiPHYMode::none), dash);
  EXPECT_EQ(WiFiDetails::channelWidthLabel(4), "160 MHz");
  EXPECT_EQ(WiFiDetails::channelWidthLabel(0), dash);
  EXPECT_EQ(WiFiDetails::bandLabel(1), "2.4 GHz");
  EXPECT_EQ(WiFiDetails::bandLabel(4), std::nullopt);
}

TEST(WiFiDetailsTests, PacksTheInterfaceStateIntoTexts) {
  // No state and a powered-off state both give the empty pack. The SSID in the second case must
  // not show through.
  EXPECT_EQ(WiFiDetails::pack(std::nullopt), WiFiPack{});
  EXPECT_EQ(WiFiDetails::pack(WiFiInterfaceState{.powerOn = false, .ssid = "home"}), WiFiPack{});

  // A channel is its number, a width code and a band code. {36, 3, 2} reads as channel 36, 80 MHz,
  // 5 GHz. An unknown width such as 9 still prints the number, with a dash in the parentheses. The
  // band text and the media label follow the band code and not the number: 184 with band 0 has no
  // band and the plain label. The labels contain a non-breaking hyphen, so an ordinary one would
  // not compare equal.
  const struct {
    WiFiChannel channel;
    const char* text;
    std::optional<std::string> band;
    const char* media;
  } cases[] = {
      {{36, 3, 2}, "36 (80 MHz)", "5 GHz", "Wi\u2011Fi 5/6"},
      {{36, 9, 2}, "36 (\u2014)", "5 GHz", "Wi\u2011Fi 5/6"},
      {{37, 4, 3}, "37 (160 MHz)", "6 GHz", "Wi\u2011Fi 6E"},
      {{6, 1, 1}, "6 (20 MHz)", "2.4 GHz", "Wi\u2011Fi"},
      {{184, 1, 0}, "184 (20 MHz)", std::nullopt, "Wi\u2011Fi"},
  };
  for (const auto& entry : cases) {
    const WiFiPack pack = WiFiDetails::pack(
        WiFiInterfaceState{.powerOn = true, .transmitRateMbps = 866, .channel = entry.channel});
    EXPECT_EQ(pack.channel, entry.text);
    EXPECT_EQ(pack.band, entry.band);
    EXPECT_EQ(pack.mediaLabel, entry.media);
    EXPECT_EQ(pack.linkKind, "Wi\u2011Fi");
    EXPECT_EQ(pack.transmitRateMbps, 866.0);
  }
  // Powered on with all else left at its default: rate and channel stay empty, while security
  // still gets the dash as its text.
  const WiFiPack idle = WiFiDetails::pack(WiFiInterfaceState{.powerOn = true});
  EXPECT_EQ(idle.transmitRateMbps, std::nullopt) << "a rate of 0 is no rate";
  EXPECT_EQ(idle.channel, std::nullopt);
  EXPECT_EQ(idle.security, "\u2014");
  EXPECT_EQ(idle.mediaLabel, "Wi\u2011Fi");
}

TEST(WiFiDetailsTests, SecurityComesFromTheAdvertisedKeyManagement) {
  const struct {
    const char* what;
    // The two values used differ only in bit 0x0010. It decides when no usable key management
    // element is found: set means WEP, clear means open. With neither capability nor elements the
    // result is unknown, not open.
    std::optional<std::uint16_t> capability;
    // Elements follow one another as id, length and body. The two mixed cases put the WPA element
    // first in one and the RSN element first in the other, so the result must not depend on order.
    // The damaged RSN element has the 3 bytes it declares but is too short to hold a suite, which
    // gives unknown. The last but two declares 40 bytes with only 2 left, so it is ignored and the
    // capability decides.
    Bytes elements;
    WiFiSecurity expected;
  } cases[] = {
      {"open", 0x0401, {}, WiFiSecurity::none},
      {"WEP", 0x0411, {}, WiFiSecurity::wep},
      {"WPA2 PSK", 0x0411, rsn({2}), WiFiSecurity::wpa2Personal},
      {"WPA2 PSK-SHA256", 0x0411, rsn({6}), WiFiSecurity::wpa2Personal},
      {"WPA3 SAE", 0x0411, rsn({8}), WiFiSecurity::wpa3Personal},
      {"WPA2/WPA3 transition", 0x0411, rsn({2, 8}), WiFiSecurity::wpa3Transition},
      {"WPA2 802.1X", 0x0411, rsn({1}), WiFiSecurity::wpa2Enterprise},
      {"WPA3 Suite B", 0x0411, rsn({12}), WiFiSecurity::wpa3Enterprise},
      {"WPA PSK", 0x0411, wpa(2), WiFiSecurity::wpaPersonal},
      {"WPA 802.1X", 0x0411, wpa(1), WiFiSecurity::wpaEnterprise},
      {"WPA + WPA2 PSK", 0x0411, concat({wpa(2), rsn({2})}), WiFiSecurity::wpaPersonalMixed},
      {"WPA + WPA2 802.1X", 0x0411, concat({rsn({1}), wpa(1)}), WiFiSecurity::wpaEnterpriseMixed},
      {"OWE", 0x0411, rsn({18}), WiFiSecurity::owe},
      {"damaged RSN", 0x0411, Bytes{48, 3, 1, 0, 0}, WiFiSecurity::unknown},
      {"element past the end", 0x0411, Bytes{48, 40, 1, 0}, WiFiSecurity::wep},
      {"other elements only", 0x0401, Bytes{0, 4, 'h', 'o', 'm', 'e'}, WiFiSecurity::none},
      {"nothing known", std::nullopt, {}, WiFiSecurity::unknown},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(Nl80211::securityOf(entry.capability, entry.elements), entry.expected) << entry.what;
  }
}

TEST(WiFiDetailsTests, ChannelsAndPhyModesFollowFrequencyWidthAndRate) {
  // Channel numbers count 5 MHz steps from a base that depends on the band: (5180 - 5000) / 5 =
  // 36, (2437 - 2407) / 5 = 6 and (5955 - 5950) / 5 = 1. 2484 does not fit the 2.4 GHz steps and
  // is channel 14 by itself. A missing width counts as 20 MHz, code 1, whereas 320 MHz gets code
  // 0, which has no label. Without a frequency, or with one outside the three bands such as 60480,
  // there is no channel.
  EXPECT_EQ(Nl80211::channelOf(5180, NL80211_CHAN_WIDTH_80), (WiFiChannel{36, 3, 2}));
  EXPECT_EQ(Nl80211::channelOf(2437, NL80211_CHAN_WIDTH_20_NOHT), (WiFiChannel{6, 1, 1}));
  EXPECT_EQ(Nl80211::channelOf(2484, std::nullopt), (WiFiChannel{14, 1, 1}));
  EXPECT_EQ(Nl80211::channelOf(5955, NL80211_CHAN_WIDTH_160), (WiFiChannel{1, 4, 3}));
  EXPECT_EQ(Nl80211::channelOf(5975, NL80211_CHAN_WIDTH_320), (WiFiChannel{5, 0, 3}));
  EXPECT_EQ(Nl80211::channelOf(std::nullopt, NL80211_CHAN_WIDTH_80), std::nullopt);
  EXPECT_EQ(Nl80211::channelOf(60480, std::nullopt), std::nullopt);

  using Generation = Nl80211::RateGeneration;
  // The second argument is the band code. For the generations from HT up, the expected mode is
  // that of the generation.
  EXPECT_EQ(Nl80211::phyModeOf({.transmitGeneration = Generation::he}, 2), WiFiPHYMode::ax);
  EXPECT_EQ(Nl80211::phyModeOf({.transmitGeneration = Generation::vht}, 2), WiFiPHYMode::ac);
  EXPECT_EQ(Nl80211::phyModeOf({.transmitGeneration = Generation::ht}, 1), WiFiPHYMode::n);
  EXPECT_EQ(Nl80211::phyModeOf({.transmitGeneration = Generation::eht}, 3), WiFiPHYMode::be);
  // A legacy rate needs band and speed to tell the modes apart: 54 Mbit/s is a on band 2 but g on
  // band 1, and 11 Mbit/s on band 1 is b.
  EXPECT_EQ(
      Nl80211::phyModeOf({.transmitRateMbps = 54, .transmitGeneration = Generation::legacy}, 2),
      WiFiPHYMode::a);
  EXPECT_EQ(
      Nl80211::phyModeOf({.transmitRateMbps = 11, .transmitGeneration = Generation::legacy}, 1),
      WiFiPHYMode::b);
  EXPECT_EQ(
      Nl80211::phyModeOf({.transmitRateMbps = 54, .transmitGeneration = Generation::legacy}, 1),
      WiFiPHYMode::g);
  EXPECT_EQ(Nl80211::phyModeOf({}, 1), WiFiPHYMode::none);
}

TEST(WiFiDetailsTests, KernelRepliesBecomeTheInterfaceState) {
  const auto interface =
      Nl80211::parseInterface(KernelReply()
                                  .u32(NL80211_ATTR_IFINDEX, 3)
                                  .bytes(NL80211_ATTR_IFNAME, text("wlan0"))
                                  .bytes(NL80211_ATTR_SSID, text("Home Net"))
                                  .u32(NL80211_ATTR_WIPHY_FREQ, 5180)
                                  .u32(NL80211_ATTR_CHANNEL_WIDTH, NL80211_CHAN_WIDTH_80)
                                  .attributes());
  ASSERT_TRUE(interface.has_value());
  EXPECT_EQ(interface->ifindex, 3u);
  EXPECT_EQ(interface->name, "wlan0");
  EXPECT_EQ(interface->ssid, "Home Net");

  // The signal is a signed byte sent as unsigned: 0xCC is 204, and 204 - 256 = -52. The bitrate
  // counts units of 100 kbit/s, so 8667 becomes 866.7 Mbit/s. The VHT index is what later makes
  // the PHY mode ac.
  const auto station = Nl80211::parseStation(KernelReply()
                                                 .open(NL80211_ATTR_STA_INFO)
                                                 .u8(NL80211_STA_INFO_SIGNAL, 0xCC)  // -52 dBm
                                                 .open(NL80211_STA_INFO_TX_BITRATE)
                                                 .u32(NL80211_RATE_INFO_BITRATE32, 8667)
                                                 .u8(NL80211_RATE_INFO_VHT_MCS, 9)
                                                 .close()
                                                 .close()
                                                 .attributes());
  ASSERT_TRUE(station.has_value());
  EXPECT_EQ(station->signalDbm, -52);
  EXPECT_DOUBLE_EQ(station->transmitRateMbps.value_or(0), 866.7);

  const auto network =
      Nl80211::parseNetwork(KernelReply()
                                .open(NL80211_ATTR_BSS)
                                .u32(NL80211_BSS_STATUS, NL80211_BSS_STATUS_ASSOCIATED)
                                .u16(NL80211_BSS_CAPABILITY, 0x0411)
                                .bytes(NL80211_BSS_INFORMATION_ELEMENTS, rsn({8}))
                                .close()
                                .attributes());
  ASSERT_TRUE(network.has_value());
  EXPECT_TRUE(network->associated);

  // Name and channel come from the interface reply, signal and rate from the station, security
  // from the network's RSN element, and the noise is handed in by the caller. The PHY mode needs
  // two of them, the station's generation and the interface's band.
  const WiFiInterfaceState state = Nl80211::interfaceState(*interface, station, network, -92);
  EXPECT_EQ(state, (WiFiInterfaceState{.powerOn = true,
                                       .ssid = "Home Net",
                                       .rssi = -52,
                                       .noise = -92,
                                       .transmitRateMbps = 866.7,
                                       .channel = WiFiChannel{36, 3, 2},
                                       .security = WiFiSecurity::wpa3Personal,
                                       .phyMode = WiFiPHYMode::ac}));

  // Powered but not associated: no network name, no security, no noise.
  const auto idle =
      Nl80211::parseInterface(KernelReply().u32(NL80211_ATTR_IFINDEX, 3).attributes());
  ASSERT_TRUE(idle.has_value());
  // The caller's -92 is passed here too and has to be dropped, since the expected state leaves
  // noise empty.
  EXPECT_EQ(Nl80211::interfaceState(*idle, std::nullopt, std::nullopt, -92),
            (WiFiInterfaceState{.powerOn = true}));
}

TEST(WiFiDetailsTests, DamagedRepliesParseToNothingOrLess) {
  // A reply without the station container gives no station, not one with empty fields.
  EXPECT_EQ(Nl80211::parseStation(KernelReply().u32(NL80211_ATTR_IFINDEX, 3).attributes()),
            std::nullopt);
  EXPECT_EQ(Nl80211::parseNetwork(Bytes{}), std::nullopt);
  // 0xFF never occurs in UTF-8. Only the SSID is lost; the interface itself is still returned.
  const auto notUtf8 = Nl80211::parseInterface(
      KernelReply().bytes(NL80211_ATTR_SSID, Bytes{0xFF, 0xFE}).attributes());
  ASSERT_TRUE(notUtf8.has_value());
  EXPECT_EQ(notUtf8->ssid, std::nullopt);
  // Three bytes cannot hold even the 4-byte attribute header. Both outcomes are accepted, no
  // interface at all or one without index and SSID.
  const auto truncated = Nl80211::parseInterface(Bytes{0x08, 0x00, 0x03});
  EXPECT_TRUE(!truncated || (!truncated->ifindex && !truncated->ssid))
      << "nothing read past the end";
}

}  // namespace
}  // namespace corvane
