/*
 * Settles the country code of a history or cache record when it is made, and derives place label
 * and flag on demand. Both record types go through CountryFlag, so the same city, country and code
 * give the same result in either.
 */
#include <MonitorKit/Network/CountryFlag.hpp>
#include <MonitorKit/Network/IPHistoryEntry.hpp>

namespace corvane {

IPHistoryEntry IPHistoryEntry::make(IPHistoryEntry fields) {
  fields.countryCode = CountryFlag::storedCode(fields.countryCode, fields.country);
  return fields;
}

std::optional<std::string> IPHistoryEntry::placeLabel() const {
  return CountryFlag::placeLabel(city, country, countryCode);
}

std::optional<std::string> IPHistoryEntry::flagEmoji() const {
  return CountryFlag::flagEmoji(countryCode, country);
}

IPGeoCacheEntry IPGeoCacheEntry::make(IPGeoCacheEntry fields) {
  fields.countryCode = CountryFlag::storedCode(fields.countryCode, fields.country);
  return fields;
}

std::optional<std::string> IPGeoCacheEntry::placeLabel() const {
  return CountryFlag::placeLabel(city, country, countryCode);
}

std::optional<std::string> IPGeoCacheEntry::flagEmoji() const {
  return CountryFlag::flagEmoji(countryCode, country);
}

}  // namespace corvane
