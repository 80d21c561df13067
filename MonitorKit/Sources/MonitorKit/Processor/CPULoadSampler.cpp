/*
 * Turns the growing processor time counters into shares of the time between two reads. Each read()
 * updates the per-processor shares first, then the machine-wide ones, and both go out together in
 * response_. The first read after a start, or after one without a total line, only sets the
 * baseline and publishes nothing. setup() must have read the topology before a read orders and
 * averages processors.
 */
#include <MonitorKit/Processor/CPULoadSampler.hpp>
#include <PlatformKit/FileSystem.hpp>

namespace corvane {

CPULoadSampler::CPULoadSampler(int interval, std::string queueLabel, Callback callback,
                               SamplerEnvironment environment, SystemRoots roots)
    : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
      roots_(std::move(roots)) {}

std::optional<CPULoad> CPULoadSampler::deltaLoad(const CpuTimes& current,
                                                 const CpuTimes& previous) {
  const CpuTicks ticks = ticksBetween(current, previous);
  const std::uint64_t total = ticks.total();
  // Without ticks there is nothing to divide by. With 20 user, 10 nice and 10 system ticks of 100,
  // the user share is 0.3, the system share 0.1 and totalUsage 0.4.
  if (total == 0) {
    return std::nullopt;
  }
  const auto share = [total](std::uint64_t part) {
    return static_cast<double>(part) / static_cast<double>(total);
  };
  CPULoad load;
  load.systemLoad = share(ticks.system);
  load.userLoad = share(ticks.user + ticks.nice);
  load.idleLoad = share(ticks.idle);
  load.totalUsage = load.userLoad + load.systemLoad;
  return load;
}

// Expects siblings next to each other: {0.2, 0.4, 0.6, 1.0} gives {0.3, 0.8}.
std::vector<double> CPULoadSampler::pairAverages(const std::vector<double>& perProcessor) {
  std::vector<double> cores;
  for (std::size_t first = 0; first + 1 < perProcessor.size(); first += 2) {
    cores.push_back((perProcessor[first] + perProcessor[first + 1]) / 2);
  }
  return cores;
}

void CPULoadSampler::setup() {
  topology_ = CpuTopology::read(roots_);
  hasHyperthreadingCores_ = topology_.physicalCount() != topology_.logicalCount();
  const int logical = topology_.logicalCount();
  // Kept at 1 or more, so that updatePerCoreUsage() never cuts the list down to nothing.
  numCPUs_ = logical > 0 ? logical : 1;
}

void CPULoadSampler::samplingDidStart() {
  hasBaseline_ = false;
  previousInfo_ = CpuTimes{};
  response_ = CPULoad{};
  previousProcessors_.reset();
  publish(std::nullopt);
}

void CPULoadSampler::updatePerCoreUsage(const ProcStat& stat) {
  std::map<int, CpuTimes> current;
  std::vector<int> ids;
  for (const ProcessorTimes& processor : stat.processors) {
    // A repeated id keeps its first times and enters the list once.
    if (current.emplace(processor.id, processor.times).second) {
      ids.push_back(processor.id);
    }
  }
  // Threads of one core stand next to each other, so averaging consecutive pairs averages
  // siblings even where the kernel numbers them apart (cpu0 with cpu4).
  ids = topology_.siblingOrder(std::move(ids));
  if (ids.size() > static_cast<std::size_t>(numCPUs_)) {
    ids.resize(static_cast<std::size_t>(numCPUs_));
  }

  std::vector<double> perProcessor;
  for (const int id : ids) {
    CpuTimes previous;
    // On the first read after a start the previous times are zero, so the shares cover everything
    // counted so far; read() does not publish them.
    if (previousProcessors_) {
      const auto found = previousProcessors_->find(id);
      if (found == previousProcessors_->end()) {
        continue;  // came online since the last read: no interval to measure
      }
      previous = found->second;
    }
    const CpuTicks ticks = ticksBetween(current.at(id), previous);
    if (ticks.total() == 0) {
      continue;
    }
    perProcessor.push_back(static_cast<double>(ticks.busy()) / static_cast<double>(ticks.total()));
  }
  response_.usagePerCore = showHyperthreadedCores_ || !hasHyperthreadingCores_
                               ? std::move(perProcessor)
                               : pairAverages(perProcessor);
  // Replaced whole, so a processor that goes offline is forgotten and counts as new when it
  // returns.
  previousProcessors_ = std::move(current);
}

void CPULoadSampler::read() {
  const Result<std::string> text = FileSystem::readFile(roots_.procPath("stat"));
  const ProcStat stat = text ? parseProcStat(*text) : ProcStat{};
  if (!stat.processors.empty()) {
    updatePerCoreUsage(stat);
  }
  if (!stat.total) {
    hasBaseline_ = false;
    publish(std::nullopt);
    return;
  }
  // Must be computed before previousInfo_ is overwritten, or the difference would be zero.
  const std::optional<CPULoad> delta = deltaLoad(*stat.total, previousInfo_);
  previousInfo_ = *stat.total;
  if (!hasBaseline_) {
    hasBaseline_ = true;
    return;
  }
  if (!delta) {
    publish(std::nullopt);
    return;
  }
  response_.systemLoad = delta->systemLoad;
  response_.userLoad = delta->userLoad;
  response_.idleLoad = delta->idleLoad;
  response_.totalUsage = delta->totalUsage;
  response_.sampledAt = clock().now();
  response_.freshnessLimit = freshnessLimit(interval());
  publish(response_);
}

}  // namespace corvane
