#include <chrono>

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Disks/Detail/DiskActivityJson.hpp>
#include <MonitorKit/Disks/DiskActivity.hpp>

namespace corvane {
namespace {

constexpr auto freshness = std::chrono::seconds(15);

}  // namespace

std::optional<IORate> DiskActivity::total() const {
  if (devices.empty()) {
    return std::nullopt;
  }
  IORate sum;
  for (const DeviceDiskActivity& device : devices) {
    if (!device.rate) {
      return std::nullopt;
    }
    sum.read += device.rate->read;
    sum.write += device.rate->write;
  }
  return sum;
}

bool DiskActivity::isFresh(Clock::WallTime at) const {
  // No subtraction: sampledAt may be the distant past, too far back for a difference in
  // nanoseconds.
  return sampledAt <= at && at <= sampledAt + freshness;
}

std::string DiskActivity::jsonText() const {
  return nlohmann::json(*this).dump();
}

Result<DiskActivity> DiskActivity::fromJSON(std::string_view text) {
  return decodeJSON<DiskActivity>(text);
}

}  // namespace corvane
