#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Sampling/IORate.hpp>

namespace corvane {

std::string IORate::jsonText() const {
  return nlohmann::json(*this).dump();
}

Result<IORate> IORate::fromJSON(std::string_view text) {
  return decodeJSON<IORate>(text);
}

}  // namespace corvane
