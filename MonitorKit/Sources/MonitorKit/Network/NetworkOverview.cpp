/*
 * Fills in and derives the parts of a network reading that depend on other fields: country code,
 * place label, flag, total rate and the recent slice of the address history, with the country
 * rules left to CountryFlag.
 */
#include <MonitorKit/Network/CountryFlag.hpp>
#include <MonitorKit/Network/NetworkOverview.hpp>

namespace corvane {

NetworkOverview NetworkOverview::make(NetworkOverview fields) {
  fields.publicIPCountryCode =
      CountryFlag::storedCode(fields.publicIPCountryCode, fields.publicIPCountry);
  return fields;
}

double NetworkOverview::totalThroughput() const {
  return primary ? primary->bytesInPerSec + primary->bytesOutPerSec : 0;
}

std::optional<std::string> NetworkOverview::publicIPPlaceLabel() const {
  return CountryFlag::placeLabel(publicIPCity, publicIPCountry, publicIPCountryCode);
}

std::optional<std::string> NetworkOverview::publicIPFlagEmoji() const {
  return CountryFlag::flagEmoji(publicIPCountryCode, publicIPCountry);
}

std::vector<IPHistoryEntry> NetworkOverview::ipHistoryInLastDays(std::optional<int> days,
                                                                 Clock::WallTime now) const {
  if (!days || *days < 1) {
    return ipHistory;
  }
  // An entry dated exactly at the cutoff is kept. If no such date can be worked out, distantPast
  // stands in, so entries are not dropped for want of a cutoff.
  const Clock::WallTime cutoff = calendarDaysBefore(now, *days).value_or(distantPast);
  std::vector<IPHistoryEntry> recent;
  for (const IPHistoryEntry& entry : ipHistory) {
    if (entry.date >= cutoff) {
      recent.push_back(entry);
    }
  }
  return recent;
}

}  // namespace corvane
