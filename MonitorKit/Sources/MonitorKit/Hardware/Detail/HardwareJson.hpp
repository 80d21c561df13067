// The JSON forms of sensor readings and graphics processors, for the records that hold them.
#pragma once

#include <nlohmann/json.hpp>

#include <MonitorKit/Hardware/GPUInfo.hpp>
#include <MonitorKit/Hardware/SensorReading.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const SensorReading& reading);
void from_json(const nlohmann::json& json, SensorReading& reading);

// Absent fields are left out; on reading, missing and null mean absent.
void to_json(nlohmann::json& json, const GPUInfo& gpu);
void from_json(const nlohmann::json& json, GPUInfo& gpu);

}  // namespace corvane
