/*
 * Builds the URLs the lookup asks and turns the replies into checked values. configured() makes
 * base URLs from the build's hosts, and geoProviderURLs adds each provider's path to them. On the
 * way back, candidateAddress reduces an echo reply to one canonical address, and parseGeoReply
 * reads a place from JSON whose member names differ between providers. Unusable input gives an
 * empty optional rather than an exception, which callers treat as no answer.
 */
#include <array>
#include <cstdio>

#include <arpa/inet.h>
#include <nlohmann/json.hpp>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <MonitorKit/Network/Detail/PublicAddressBuildSettings.hpp>
#include <MonitorKit/Network/PublicAddressServices.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

std::string httpsURL(std::string_view host) {
  return host.empty() ? std::string() : "https://" + std::string(host);
}

// Keeps what a URL path may hold as it is (unreserved characters, sub-delimiters, ":" and "@")
// and percent-encodes every other byte.
std::string percentEncodedForPath(std::string_view text) {
  // The slash is kept too, and so are the colons of an IPv6 address.
  constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/";
  std::string encoded;
  for (const char c : text) {
    if (allowed.find(c) != std::string_view::npos) {
      encoded.push_back(c);
    } else {
      // Room for the percent sign, two digits and the terminator. Without the cast, a negative
      // char would print as eight digits: byte C3 would be cut to "%FF" instead of giving "%C3".
      char escape[4];
      std::snprintf(escape, sizeof(escape), "%%%02X", static_cast<unsigned char>(c));
      encoded += escape;
    }
  }
  return encoded;
}

// Different spellings of one IPv6 address come out the same, which matters because the lookup
// compares addresses as strings.
std::optional<std::string> canonicalAddress(const std::string& text) {
  std::array<unsigned char, 16> binary{};
  char canonical[INET6_ADDRSTRLEN] = {};
  if (::inet_pton(AF_INET, text.c_str(), binary.data()) == 1) {
    return ::inet_ntop(AF_INET, binary.data(), canonical, sizeof(canonical));
  }
  if (::inet_pton(AF_INET6, text.c_str(), binary.data()) == 1) {
    return ::inet_ntop(AF_INET6, binary.data(), canonical, sizeof(canonical));
  }
  return std::nullopt;
}

// The first of `keys` whose value is a usable text.
std::optional<std::string> field(const nlohmann::json& object,
                                 std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
      continue;
    }
    std::string text = Text::trimmingWhitespaceAndNewlines(found->get<std::string>());
    // Placeholders count as missing, so the next key is tried: a city of "-" with a region of
    // "Bavaria" gives "Bavaria".
    if (!text.empty() && Text::lowercased(text) != "null" && text != "-") {
      return text;
    }
  }
  return std::nullopt;
}

}  // namespace

PublicAddressServices PublicAddressServices::configured() {
  // The order matters: geoProviderURLs pairs each position with a path shape.
  return PublicAddressServices{
      .echoURL = httpsURL(Detail::publicIPEchoHost),
      .geolocationBaseURLs = {httpsURL(Detail::geolocationHosts[0]),
                              httpsURL(Detail::geolocationHosts[1]),
                              httpsURL(Detail::geolocationHosts[2])},
  };
}

std::vector<std::string> PublicAddressServices::geoProviderURLs(std::string_view address) const {
  const std::string encoded = percentEncodedForPath(address);
  const std::array<std::pair<std::string_view, std::string_view>, 3> shapes = {{
      {"/v1/ip/geo/", ".json"},
      {"/json/", ""},
      {"/", ""},
  }};
  std::vector<std::string> urls;
  // An empty base is skipped without shifting the others: with the second one empty, the third
  // still gets the "/" shape.
  for (std::size_t index = 0; index < geolocationBaseURLs.size() && index < shapes.size();
       ++index) {
    const std::string& base = geolocationBaseURLs[index];
    if (!base.empty()) {
      urls.push_back(base + std::string(shapes[index].first) + encoded +
                     std::string(shapes[index].second));
    }
  }
  return urls;
}

namespace PublicAddressReplies {

std::optional<std::string> candidateAddress(const HttpResponse& reply) {
  if (!reply.isSuccess() || !Text::scalars(reply.body)) {
    return std::nullopt;
  }
  const std::string text = Text::trimmingWhitespaceAndNewlines(reply.body);
  // Rejects long texts, such as a web page, before address parsing.
  if (text.empty() || Text::characterCount(text) > maximumAnswerLength) {
    return std::nullopt;
  }
  return canonicalAddress(text);
}

std::optional<GeoLocation> parseGeoReply(std::string_view body) {
  // With exceptions turned off, malformed text yields a discarded value, which the object check
  // then refuses.
  const nlohmann::json object = nlohmann::json::parse(body, nullptr, false);
  if (!object.is_object()) {
    return std::nullopt;
  }
  // A boolean false refuses the reply; a missing member or one of another type does not.
  if (const auto success = object.find("success");
      success != object.end() && success->is_boolean() && !success->get<bool>()) {
    return std::nullopt;
  }
  if (const auto status = object.find("status"); status != object.end() && status->is_string()) {
    const std::string value = status->get<std::string>();
    if (value == "fail" || value == "error") {
      return std::nullopt;
    }
  }
  // An error member alone does not refuse the reply if a city or country member is present as
  // well.
  if (object.contains("error") && !object.contains("city") && !object.contains("country")) {
    return std::nullopt;
  }
  GeoLocation location{
      .city = field(object, {"city", "region", "regionName"}),
      .country = field(object, {"country", "country_name"}),
  };
  location.countryCode = CountryFlag::storedCode(
      field(object, {"country_code", "countryCode", "country_code2", "countrycode"}),
      location.country);
  // A country code alone is enough. With nothing usable, the empty result sends the lookup on to
  // its next provider.
  if (!location.city && !location.country && !location.countryCode) {
    return std::nullopt;
  }
  return location;
}

}  // namespace PublicAddressReplies
}  // namespace corvane
