// The JSON form of a read and write rate, for the records that hold one.
#pragma once

#include <nlohmann/json.hpp>

#include <MonitorKit/Sampling/IORate.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const IORate& rate);
void from_json(const nlohmann::json& json, IORate& rate);

}  // namespace corvane
