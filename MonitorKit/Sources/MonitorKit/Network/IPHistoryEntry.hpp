// The records of the public address history: one confirmed change of address, the location found
// for one address, and the whole content of the history file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

// One recorded event of the public address, identified by `id`.
struct IPHistoryEntry {
  UUID id;
  Clock::WallTime date;
  std::optional<std::string> from;  // the address confirmed before; absent on the first one
  std::optional<std::string> to;    // the newly confirmed address
  std::optional<std::string> note;  // "first_confirm" on the first confirmed address
  std::optional<std::string> city;
  std::optional<std::string> country;
  std::optional<std::string> countryCode;
  std::optional<std::string> interfaceName;  // primary interface at the time
  std::optional<std::string> localIPv4;      // its IPv4 address at the time
  std::optional<std::string> ssid;           // Wi-Fi network at the time

  // The entry as recorded: `fields` with its country code normalised, or found from the country
  // name when the code does not normalise. Decoding a file keeps codes as stored instead.
  [[nodiscard]] static IPHistoryEntry make(IPHistoryEntry fields);

  [[nodiscard]] std::optional<std::string> placeLabel() const;
  [[nodiscard]] std::optional<std::string> flagEmoji() const;

  bool operator==(const IPHistoryEntry&) const = default;
};

// The location found for one public address.
struct IPGeoCacheEntry {
  std::optional<std::string> city;
  std::optional<std::string> country;
  std::optional<std::string> countryCode;
  Clock::WallTime updatedAt;

  // `fields` with its country code normalised as IPHistoryEntry::make does.
  [[nodiscard]] static IPGeoCacheEntry make(IPGeoCacheEntry fields);

  [[nodiscard]] std::optional<std::string> placeLabel() const;
  [[nodiscard]] std::optional<std::string> flagEmoji() const;

  bool operator==(const IPGeoCacheEntry&) const = default;
};

// The content of the history file: the confirmed address with its place, the entries (newest
// first) and the location cache by address.
struct IPPublicHistoryDisk {
  std::optional<std::string> confirmedPublicIP;
  // When the address was confirmed, or when the history was last cleared.
  std::optional<Clock::WallTime> confirmedSince;
  std::optional<std::string> currentCity;
  std::optional<std::string> currentCountry;
  std::optional<std::string> currentCountryCode;
  std::vector<IPHistoryEntry> entries;
  std::map<std::string, IPGeoCacheEntry> geoCache;

  // Nothing confirmed, no entries, an empty cache.
  [[nodiscard]] static IPPublicHistoryDisk empty() { return {}; }

  bool operator==(const IPPublicHistoryDisk&) const = default;
};

}  // namespace corvane
