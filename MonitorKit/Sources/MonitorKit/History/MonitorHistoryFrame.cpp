/*
 * Reduces a monitor snapshot to the readings that were current at one tick. The constructor asks
 * the snapshot about the freshness of each part, except disk activity, which it checks against its
 * own window. Parts that fail stay absent, so readers can tell unknown from zero. The list parts
 * share one helper, which fills the same map of sampling times as the single readings.
 */
#include <string>

#include <MonitorKit/History/MonitorHistoryFrame.hpp>
#include <MonitorKit/Service/MonitorSnapshot.hpp>

namespace corvane {
namespace {

// The list when its part is fresh, with its sampling time noted unless it is empty.
template <typename Row>
std::vector<Row> takeList(const std::vector<Row>& list, bool fresh, Clock::WallTime sampledAt,
                          std::string_view key,
                          std::map<std::string, Clock::WallTime, std::less<>>& times) {
  if (!fresh || list.empty()) {
    return {};
  }
  times.emplace(std::string(key), sampledAt);
  return list;
}

}  // namespace

MonitorHistoryFrame::MonitorHistoryFrame(const MonitorSnapshot& snapshot, Clock::WallTime time,
                                         bool gap)
    : time(time), gap(gap) {
  if (gap) {
    return;
  }
  if (snapshot.cpuIsFresh(time)) {
    // The dereference relies on the freshness check being true only when the reading exists; the
    // memory part below does the same.
    cpu = snapshot.cpu->totalUsage;
    sampledAt.emplace(std::string(cpuKey), snapshot.cpu->sampledAt);
  }
  if (snapshot.ramIsFresh(time)) {
    const RAMUsage& ram = *snapshot.ram;
    memoryPressure = ram.pressure.value;
    // The rate is taken whether or not swap figures are available; only the amount in use depends
    // on that.
    swapRate = ram.swapRate;
    if (ram.swap.isAvailable) {
      swapUsed = ram.swap.used;
    }
    sampledAt.emplace(std::string(ramKey), ram.sampledAt);
  }
  // A fixed window in place of the snapshot's rule; a reading from after the tick does not count.
  if (const std::optional<DiskActivity>& activity = snapshot.diskActivity;
      activity && activity->sampledAt > distantPast && activity->sampledAt <= time &&
      time <= activity->sampledAt + diskWindow) {
    disk = activity->total();
    diskProcesses = activity->processes;
    sampledAt.emplace(std::string(diskKey), activity->sampledAt);
  }
  topCPU = takeList(snapshot.topCPU, snapshot.topCPUIsFresh(time), snapshot.topCPUSampledAt,
                    topCPUKey, sampledAt);
  topRAM = takeList(snapshot.topRAM, snapshot.topRAMIsFresh(time), snapshot.topRAMSampledAt,
                    topRAMKey, sampledAt);
  sensors = takeList(snapshot.sensors, snapshot.sensorsAreFresh(time), snapshot.sensorsSampledAt,
                     sensorsKey, sampledAt);
  gpu = takeList(snapshot.gpus, snapshot.gpusAreFresh(time), snapshot.gpusSampledAt, gpuKey,
                 sampledAt);
}

}  // namespace corvane
