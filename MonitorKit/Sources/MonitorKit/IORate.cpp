/*
 * Converts an IORate to JSON text and back through the nlohmann conversions, turning the library's
 * exceptions on reading into an error result.
 */
#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/IORate.hpp>

namespace corvane {

std::string IORate::jsonText() const {
  return nlohmann::json(*this).dump();
}

Result<IORate> IORate::fromJSON(std::string_view text) {
  try {
    return nlohmann::json::parse(text).get<IORate>();
  } catch (const nlohmann::json::exception& error) {
    return Unexpected(PlatformError{std::string(jsonErrorDomain), error.id, error.what(), nullptr});
  }
}

}  // namespace corvane
