/*
 * Converts a graphics processor record to and from JSON. The text methods wrap the two conversion
 * functions, which nlohmann::json finds by argument type, so both directions share one set of
 * field rules.
 */
#include <limits>

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Hardware/Detail/HardwareJson.hpp>
#include <MonitorKit/Hardware/GPUInfo.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const GPUInfo& gpu) {
  json = nlohmann::json::object();
  if (gpu.vendor) {
    json["vendor"] = *gpu.vendor;
  }
  json["model"] = gpu.model;
  if (gpu.utilization) {
    json["utilization"] = *gpu.utilization;
  }
  if (gpu.cores) {
    json["cores"] = *gpu.cores;
  }
}

void from_json(const nlohmann::json& json, GPUInfo& gpu) {
  // Decoding into a local leaves the caller's object unchanged when a field throws.
  GPUInfo decoded;
  decoded.model = textAt(json, "model");
  decoded.vendor = optionalTextAt(json, "vendor");
  if (presentValue(json, "utilization") != nullptr) {
    decoded.utilization = numberAt(json, "utilization");
  }
  if (const nlohmann::json* cores = presentValue(json, "cores")) {
    // The library counts unsigned values as integers too, so those above the signed maximum are
    // refused before the conversion could wrap them. A value of 8.0 is a float and also fails.
    const bool fits = cores->is_number_integer() &&
                      (!cores->is_number_unsigned() ||
                       cores->get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max());
    if (!fits) {
      throw nlohmann::json::type_error::create(302, "cores must be a whole number", &json);
    }
    decoded.cores = cores->get<std::int64_t>();
  }
  gpu = std::move(decoded);
}

std::string GPUInfo::jsonText() const {
  // With the default handler, dump throws on invalid UTF-8; this one substitutes U+FFFD.
  return nlohmann::json(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<GPUInfo> GPUInfo::fromJSON(std::string_view text) {
  return decodeJSON<GPUInfo>(text);
}

}  // namespace corvane
