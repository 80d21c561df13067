// The JSON form of the memory pressure, for the records that hold one.
#pragma once

#include <nlohmann/json.hpp>

#include <MonitorKit/Memory/RAMUsage.hpp>

namespace corvane {

// Written as its raw text; any other text fails.
void to_json(nlohmann::json& json, MemoryPressure pressure);
void from_json(const nlohmann::json& json, MemoryPressure& pressure);

}  // namespace corvane
