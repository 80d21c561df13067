// The JSON forms of the disk activity records, for their own encoder and for the history frames
// that embed them. Kept out of public headers so nlohmann/json stays private. Decoding is strict
// and throws nlohmann::json's exceptions, which decodeJSON turns into errors.
#pragma once

#include <nlohmann/json.hpp>

#include <MonitorKit/Disks/DiskActivity.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const DeviceDiskActivity& device);
void from_json(const nlohmann::json& json, DeviceDiskActivity& device);

void to_json(nlohmann::json& json, const ProcessDiskActivity& process);
void from_json(const nlohmann::json& json, ProcessDiskActivity& process);

void to_json(nlohmann::json& json, const DiskActivity& activity);
void from_json(const nlohmann::json& json, DiskActivity& activity);

}  // namespace corvane
