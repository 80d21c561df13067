// The JSON form of the public address history file: one object without indentation, dates as
// seconds since 2001, absent values left out, identifiers as upper-case UUIDs. Decoding is strict
// about what it needs and ignores keys it does not know.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Network/IPHistoryEntry.hpp>

namespace corvane::Detail {

// Text that does not hold valid UTF-8 (an odd network name) is written with U+FFFD in place of
// the bad bytes, so one such text never keeps the whole record from being saved.
[[nodiscard]] std::string encodeIPPublicHistory(const IPPublicHistoryDisk& record);

// Nothing when `bytes` is not such an object: not JSON, "entries" or "geoCache" missing, an entry
// without "id" or "date", a cache object without "updatedAt", or a value of the wrong type.
[[nodiscard]] std::optional<IPPublicHistoryDisk> decodeIPPublicHistory(std::string_view bytes);

}  // namespace corvane::Detail
