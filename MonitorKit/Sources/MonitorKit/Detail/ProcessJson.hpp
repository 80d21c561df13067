// The JSON forms of the process and disk activity records, for their own encoders and for the
// records that embed them (history frames). Kept out of public headers so nlohmann/json stays
// private. Decoding is strict and throws nlohmann::json's exceptions, which decodeJSON turns into
// errors.
#pragma once

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Disks/DiskActivity.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const MonitoredProcessIdentity& identity);
void from_json(const nlohmann::json& json, MonitoredProcessIdentity& identity);

void to_json(nlohmann::json& json, const TopProcess& process);
void from_json(const nlohmann::json& json, TopProcess& process);

void to_json(nlohmann::json& json, const DeviceDiskActivity& device);
void from_json(const nlohmann::json& json, DeviceDiskActivity& device);

void to_json(nlohmann::json& json, const ProcessDiskActivity& process);
void from_json(const nlohmann::json& json, ProcessDiskActivity& process);

void to_json(nlohmann::json& json, const DiskActivity& activity);
void from_json(const nlohmann::json& json, DiskActivity& activity);

}  // namespace corvane
