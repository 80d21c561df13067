// The JSON forms of process identities and top process rows, for their own encoders and for the
// records that embed them (disk activity, history frames, action records). Kept out of public
// headers so nlohmann/json stays private. Decoding is strict and throws nlohmann::json's
// exceptions, which decodeJSON turns into errors.
#pragma once

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const MonitoredProcessIdentity& identity);
void from_json(const nlohmann::json& json, MonitoredProcessIdentity& identity);

void to_json(nlohmann::json& json, const TopProcess& process);
void from_json(const nlohmann::json& json, TopProcess& process);

}  // namespace corvane
