/*
 * Translates the public address history to and from JSON text. Encoding builds the tree with small
 * put helpers that leave absent values out. Decoding reads each key through helpers that throw
 * `Malformed` on a missing required value or a wrong type, and `decodeIPPublicHistory` catches
 * that in one place. One bad entry therefore rejects the whole record. Key names are spelled
 * separately in the encoder and decoder, so both must change together.
 */
#include <nlohmann/json.hpp>

#include <MonitorKit/Network/Detail/IPPublicHistoryJson.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>

namespace corvane::Detail {
namespace {

using nlohmann::json;

// Thrown inside the decoder only; decodeIPPublicHistory turns it into "nothing".
struct Malformed {};

// An absent value leaves no key, and `text` reads a missing key as absent, so the distinction from
// an empty string survives a round trip.
void putText(json& object, const char* key, const std::optional<std::string>& value) {
  if (value) {
    object[key] = *value;
  }
}

void putDate(json& object, const char* key, Clock::WallTime date) {
  object[key] = secondsSinceReferenceDate(date);
}

// Null counts as missing, while any other non-string rejects the record. An empty string is
// returned as a present value.
std::optional<std::string> text(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return std::nullopt;
  }
  if (!found->is_string()) {
    throw Malformed{};
  }
  return found->get<std::string>();
}

std::optional<Clock::WallTime> optionalDate(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return std::nullopt;
  }
  if (!found->is_number()) {
    throw Malformed{};
  }
  // Numbers far out of range are clamped by the conversion, so only a non-finite one fails here.
  const auto date = dateFromReferenceSeconds(found->get<double>());
  if (!date) {
    throw Malformed{};
  }
  return date;
}

// A null date fails just like a missing one, since `optionalDate` reports both as empty.
Clock::WallTime requiredDate(const json& object, const char* key) {
  if (const auto date = optionalDate(object, key)) {
    return *date;
  }
  throw Malformed{};
}

// The reference points into `object`, which must outlive it. Only absence is checked, so callers
// test the type themselves.
const json& member(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) {
    throw Malformed{};
  }
  return *found;
}

json encodeEntry(const IPHistoryEntry& entry) {
  json object = json::object();
  object["id"] = entry.id.uuidString();
  putDate(object, "date", entry.date);
  putText(object, "from", entry.from);
  putText(object, "to", entry.to);
  putText(object, "note", entry.note);
  putText(object, "city", entry.city);
  putText(object, "country", entry.country);
  putText(object, "countryCode", entry.countryCode);
  putText(object, "interfaceName", entry.interfaceName);
  putText(object, "localIPv4", entry.localIPv4);
  putText(object, "ssid", entry.ssid);
  return object;
}

IPHistoryEntry decodeEntry(const json& object) {
  if (!object.is_object()) {
    throw Malformed{};
  }
  const std::optional<std::string> identifier = text(object, "id");
  // A missing, null or unparsable identifier all end in the same rejection.
  const std::optional<UUID> id = identifier ? UUID::fromString(*identifier) : std::nullopt;
  if (!id) {
    throw Malformed{};
  }
  return IPHistoryEntry{
      .id = *id,
      .date = requiredDate(object, "date"),
      .from = text(object, "from"),
      .to = text(object, "to"),
      .note = text(object, "note"),
      .city = text(object, "city"),
      .country = text(object, "country"),
      .countryCode = text(object, "countryCode"),
      .interfaceName = text(object, "interfaceName"),
      .localIPv4 = text(object, "localIPv4"),
      .ssid = text(object, "ssid"),
  };
}

json encodeCacheEntry(const IPGeoCacheEntry& entry) {
  json object = json::object();
  putText(object, "city", entry.city);
  putText(object, "country", entry.country);
  putText(object, "countryCode", entry.countryCode);
  putDate(object, "updatedAt", entry.updatedAt);
  return object;
}

IPGeoCacheEntry decodeCacheEntry(const json& object) {
  if (!object.is_object()) {
    throw Malformed{};
  }
  return IPGeoCacheEntry{
      .city = text(object, "city"),
      .country = text(object, "country"),
      .countryCode = text(object, "countryCode"),
      .updatedAt = requiredDate(object, "updatedAt"),
  };
}

}  // namespace

std::string encodeIPPublicHistory(const IPPublicHistoryDisk& record) {
  json object = json::object();
  putText(object, "confirmedPublicIP", record.confirmedPublicIP);
  if (record.confirmedSince) {
    putDate(object, "confirmedSince", *record.confirmedSince);
  }
  putText(object, "currentCity", record.currentCity);
  putText(object, "currentCountry", record.currentCountry);
  putText(object, "currentCountryCode", record.currentCountryCode);
  // The array is written even when empty, because decoding rejects a record without this key; the
  // same holds for the cache object below.
  json entries = json::array();
  for (const IPHistoryEntry& entry : record.entries) {
    entries.push_back(encodeEntry(entry));
  }
  object["entries"] = std::move(entries);
  json cache = json::object();
  for (const auto& [address, entry] : record.geoCache) {
    cache[address] = encodeCacheEntry(entry);
  }
  object["geoCache"] = std::move(cache);
  // An indent of -1 keeps everything on one line. The library's default strict handler would throw
  // on invalid UTF-8 instead of replacing it.
  return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<IPPublicHistoryDisk> decodeIPPublicHistory(std::string_view bytes) {
  // With exceptions turned off, bad syntax yields a discarded value, which is not an object, so
  // the next check covers broken text and wrong top-level types alike.
  const json object = json::parse(bytes, nullptr, false);
  if (!object.is_object()) {
    return std::nullopt;
  }
  try {
    // The initialiser covers the optional fields only; entries and cache start empty and are
    // filled once their container types are checked.
    IPPublicHistoryDisk record{
        .confirmedPublicIP = text(object, "confirmedPublicIP"),
        .confirmedSince = optionalDate(object, "confirmedSince"),
        .currentCity = text(object, "currentCity"),
        .currentCountry = text(object, "currentCountry"),
        .currentCountryCode = text(object, "currentCountryCode"),
    };
    const json& entries = member(object, "entries");
    const json& cache = member(object, "geoCache");
    // Iterating a value of another type would not fail by itself, so the container types must be
    // tested before the loops.
    if (!entries.is_array() || !cache.is_object()) {
      return std::nullopt;
    }
    for (const json& entry : entries) {
      record.entries.push_back(decodeEntry(entry));
    }
    for (const auto& [address, entry] : cache.items()) {
      record.geoCache.emplace(address, decodeCacheEntry(entry));
    }
    return record;
  } catch (const Malformed&) {
    // The partly filled record is dropped, so callers get either the full history or nothing.
    return std::nullopt;
  }
}

}  // namespace corvane::Detail
