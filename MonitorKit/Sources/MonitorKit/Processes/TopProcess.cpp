/*
 * Gives a row its id and converts it to and from JSON text, leaving the format to the nlohmann
 * conversions and decodeJSON().
 */
#include <MonitorKit/Processes/Detail/ProcessJson.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>

namespace corvane {

std::string TopProcess::id() const {
  return identity ? identity->id() : "unverified:" + std::to_string(pid);
}

std::string TopProcess::jsonText() const {
  return nlohmann::json(*this).dump();
}

Result<TopProcess> TopProcess::fromJSON(std::string_view text) {
  return decodeJSON<TopProcess>(text);
}

}  // namespace corvane
