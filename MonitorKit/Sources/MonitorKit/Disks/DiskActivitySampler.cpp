/*
 * Measures how fast processes and physical disks read and write, by turning running byte counters
 * into rates between successive reads. Each read takes one monotonic time, walks the processes,
 * then the disks, and publishes a single reading. The two trackers carry the previous counters
 * from read to read and are replaced when sampling starts. Process rows are ranked and cut before
 * their identities are completed.
 */
#include <algorithm>
#include <chrono>
#include <unordered_set>

#include <MonitorKit/Disks/DiskActivitySampler.hpp>
#include <MonitorKit/Disks/PhysicalDisks.hpp>

namespace corvane {

DiskActivitySampler::DiskActivitySampler(int interval, std::string queueLabel, Callback callback,
                                         SamplerEnvironment environment,
                                         std::shared_ptr<const ProcessInspector> inspector)
    : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
      inspector_(std::move(inspector)) {}

void DiskActivitySampler::samplingDidStart() {
  processes_ = CounterRateTracker<std::string>();
  devices_ = CounterRateTracker<std::uint64_t>();
}

void DiskActivitySampler::read() {
  // Rates need elapsed time, so this uses the monotonic clock, which wall clock changes do not
  // disturb. Processes and disks share the one value.
  const double now = std::chrono::duration<double>(clock().monotonicNow()).count();
  const std::vector<std::int32_t> pids = inspector_->listAllPIDs();
  // An empty process list is published as no reading at all, and the trackers stay as they are.
  if (pids.empty()) {
    publish(std::nullopt);
    return;
  }
  std::unordered_set<std::string> seen;
  std::vector<ProcessDiskActivity> rows;
  int unavailable = 0;
  for (const std::int32_t pid : pids) {
    // Stopping here publishes nothing, so a partial process list never goes out.
    if (!shouldContinueCurrentRead()) {
      return;
    }
    // Application fields are filled for the listed rows only, below: this loop visits every
    // process each read.
    std::optional<MonitoredProcessIdentity> identity = inspector_->listedRunIdentity(pid);
    const std::optional<ProcessIOCounters> counters =
        identity ? inspector_->ioCounters(pid) : std::nullopt;
    // The counters must belong to the run whose identity was read.
    const std::optional<MonitoredProcessIdentity> after =
        counters ? inspector_->listedRunIdentity(pid) : std::nullopt;
    // A failure at any step leaves after empty: no identity means no counters, and no counters
    // means no second identity. If pid 412 ends and is reused between the two identity reads, the
    // ids differ and the counters are discarded.
    if (!after || after->id() != identity->id()) {
      ++unavailable;
      continue;
    }
    // Keyed by the run's id, not the pid, so a new process on a reused pid is not compared with
    // the old one's counters. The copy is made before identity is moved into a row.
    std::string key = identity->id();
    const std::optional<IORate> rate =
        processes_.rate(key, counters->readBytes, counters->writeBytes, now);
    seen.insert(std::move(key));
    // Idle processes and those without a rate yet get no row, but they are already in seen and
    // count as readable.
    if (rate && rate->read + rate->write > 0) {
      rows.push_back({std::move(*identity), *rate});
    }
  }
  processes_.retain(seen);
  // Sorting comes before the cut, so the busiest rows survive; equal sums keep the order of the
  // pid list.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ProcessDiskActivity& left, const ProcessDiskActivity& right) {
                     return left.rate.read + left.rate.write > right.rate.read + right.rate.write;
                   });
  DiskActivity activity;
  activity.sampledAt = clock().now();
  activity.devices = readDevices(now);
  if (rows.size() > processLimit) {
    rows.resize(processLimit);
  }
  // Runs after the cut, so at most processLimit identities are completed however many processes
  // were active.
  for (ProcessDiskActivity& row : rows) {
    inspector_->completeIdentity(row.identity);
  }
  activity.processes = std::move(rows);
  activity.readableProcesses = static_cast<int>(seen.size());
  activity.unavailableProcesses = unavailable;
  publish(std::move(activity));
}

std::vector<DeviceDiskActivity> DiskActivitySampler::readDevices(double time) {
  const std::optional<std::vector<PhysicalDisk>> disks = readPhysicalDisks(inspector_->roots());
  if (!disks) {
    // Drops the baselines when the disks cannot be read, so the next good read starts afresh
    // instead of averaging over the gap.
    devices_ = CounterRateTracker<std::uint64_t>();
    return {};
  }
  std::unordered_set<std::uint64_t> seen;
  std::vector<DeviceDiskActivity> rows;
  for (const PhysicalDisk& disk : *disks) {
    // A repeated disk id is skipped before it reaches the tracker, which would otherwise be given
    // the same disk twice at one time.
    if (!seen.insert(disk.id).second) {
      continue;
    }
    rows.push_back(
        {disk.id, disk.name, devices_.rate(disk.id, disk.bytesRead, disk.bytesWritten, time)});
  }
  devices_.retain(seen);
  std::sort(rows.begin(), rows.end(),
            [](const DeviceDiskActivity& left, const DeviceDiskActivity& right) {
              return left.id < right.id;
            });
  return rows;
}

}  // namespace corvane
