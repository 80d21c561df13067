// The JSON forms of the history records (frame, event, action record, archive). Kept out of
// public headers so nlohmann/json stays private. Decoding is strict and throws nlohmann::json's
// exceptions, which decodeJSON turns into errors.
#pragma once

#include <string>

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Disks/Detail/DiskActivityJson.hpp>
#include <MonitorKit/Hardware/Detail/HardwareJson.hpp>
#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/Memory/Detail/MemoryPressureJson.hpp>
#include <MonitorKit/Processes/Detail/ProcessJson.hpp>
#include <MonitorKit/Sampling/Detail/IORateJson.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const MonitorHistoryFrame& frame);
void from_json(const nlohmann::json& json, MonitorHistoryFrame& frame);

void to_json(nlohmann::json& json, const MonitorHistoryEvent& event);
void from_json(const nlohmann::json& json, MonitorHistoryEvent& event);

void to_json(nlohmann::json& json, const MonitorActionRecord& action);
void from_json(const nlohmann::json& json, MonitorActionRecord& action);

void to_json(nlohmann::json& json, const MonitorHistoryArchive& archive);
void from_json(const nlohmann::json& json, MonitorHistoryArchive& archive);

namespace Detail {

// The compact JSON text of `archive`; an error of the "json" domain when it holds a number that
// is not finite. Invalid UTF-8 in texts is replaced, never fatal.
[[nodiscard]] Result<std::string> encodeHistoryArchive(const MonitorHistoryArchive& archive);

}  // namespace Detail
}  // namespace corvane
