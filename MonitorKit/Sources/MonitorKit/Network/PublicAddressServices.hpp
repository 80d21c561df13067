// The outside services of the public address lookup and the reading of their answers: the echo
// service that answers a GET of its root with the caller's address, and three geolocation
// services asked one after another. Their host names are build settings
// (CORVANE_PUBLIC_IP_ECHO_HOST, CORVANE_GEOLOCATION_HOST_1/2/3), empty by default; without an echo
// host the lookup is unavailable and cannot be switched on.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/HttpClient.hpp>

namespace corvane {

// A location answer: city, country name, country code (each may be absent).
struct GeoLocation {
  std::optional<std::string> city;
  std::optional<std::string> country;
  std::optional<std::string> countryCode;
  bool operator==(const GeoLocation&) const = default;
};

struct PublicAddressServices {
  // Base URLs ("https://host"); an empty one is not used.
  std::string echoURL;
  std::vector<std::string> geolocationBaseURLs;  // asked in this order
  // How long each geolocation service may take.
  Clock::Duration geolocationTimeout = std::chrono::seconds(8);

  // The services this build was configured with, as https URLs of the host names.
  [[nodiscard]] static PublicAddressServices configured();

  // The lookup can run only with an echo service.
  [[nodiscard]] bool isAvailable() const { return !echoURL.empty(); }

  // The location URLs of `address`, in asking order: first base + "/v1/ip/geo/" + address +
  // ".json", second base + "/json/" + address, third base + "/" + address; the address percent-
  // encoded for a path; bases that are empty are left out.
  [[nodiscard]] std::vector<std::string> geoProviderURLs(std::string_view address) const;
};

namespace PublicAddressReplies {

// The longest echo answer, in characters, that can be an address.
inline constexpr std::size_t maximumAnswerLength = 63;

// The canonical text of the address an echo reply names: a 2xx status and a body that, trimmed
// of white space and line breaks, is valid UTF-8 of at most 63 characters and an IPv4 or IPv6
// literal. Anything else (an error page, a captive portal, a proxy's notice) names nothing.
[[nodiscard]] std::optional<std::string> candidateAddress(const HttpResponse& reply);

// The location a geolocation service's JSON answer gives; nothing for anything but an object,
// an object saying it failed ("success" false, "status" "fail" or "error", an "error" key without
// city or country), or one without city, country or code. Text fields are trimmed and skipped
// when empty, "null" (any case) or "-". The code is normalised, or found from the country name.
[[nodiscard]] std::optional<GeoLocation> parseGeoReply(std::string_view body);

}  // namespace PublicAddressReplies
}  // namespace corvane
