/*
 * Measures the memory footprint of the listed processes and hands the figures to publishRows(),
 * which has them ordered, confirmed and published. The read asks before each process and once more
 * at the end whether it should go on, and when told to stop it leaves without publishing.
 */
#include <MonitorKit/Processes/Detail/TopProcessRows.hpp>
#include <MonitorKit/Processes/RAMProcessSampler.hpp>

namespace corvane {

RAMProcessSampler::RAMProcessSampler(int limit, int interval, Callback callback,
                                     SamplerEnvironment environment,
                                     std::shared_ptr<const ProcessInspector> inspector)
    : TopProcessSampler(limit, interval, std::string(queueLabel), std::move(callback),
                        std::move(environment), std::move(inspector)) {}

void RAMProcessSampler::read() {
  const std::optional<int> limit = beginRead();
  if (!limit) {
    return;
  }
  const std::vector<std::int32_t> pids = inspector().listAllPIDs();
  // An empty listing is published as no reading, unlike the empty list beginRead() publishes for a
  // limit below 1.
  if (pids.empty()) {
    publish(std::nullopt);
    return;
  }
  std::vector<TopProcessCandidate> candidates;
  for (const std::int32_t pid : pids) {
    if (!shouldContinueCurrentRead()) {
      return;
    }
    auto measured = TopProcessRows::measure<std::uint64_t>(
        inspector(), pid, [this](std::int32_t id, const ProcessStat& stat) {
          // A kernel thread's status holds no memory lines: no footprint, as a read would tell.
          return stat.kernelThread ? std::nullopt : inspector().memoryFootprint(id);
        });
    // Processes without a measurement are left out instead of listed with 0.
    if (measured) {
      candidates.push_back(
          {measured->key, std::move(measured->fallbackName), static_cast<double>(measured->usage)});
    }
  }
  if (!shouldContinueCurrentRead()) {
    return;
  }
  publishRows(std::move(candidates), *limit);
}

}  // namespace corvane
