// The base of the processor and memory top-list samplers: the row limit, the process inspector,
// and the start and end that both reads share. A subclass gathers its candidates and hands them
// to publishRows().
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>
#include <MonitorKit/Processes/TopProcessCandidate.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>

namespace corvane {

class TopProcessSampler : public Sampler<std::vector<TopProcess>> {
 public:
  // Most rows per list; below 1 every read publishes an empty list. Any thread.
  [[nodiscard]] int limit() const { return limit_; }
  void setLimit(int limit) { limit_ = limit; }

 protected:
  TopProcessSampler(int limit, int interval, std::string queueLabel, Callback callback,
                    SamplerEnvironment environment,
                    std::shared_ptr<const ProcessInspector> inspector)
      : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
        inspector_(std::move(inspector)),
        limit_(limit) {}

  // The limit for this read; nothing when the read is already over: a limit below 1 (an empty
  // list is published) or a read that must stop.
  [[nodiscard]] std::optional<int> beginRead() {
    const int limit = limit_;
    if (limit < 1) {
      publish(std::vector<TopProcess>{});
      return std::nullopt;
    }
    if (!shouldContinueCurrentRead()) {
      return std::nullopt;
    }
    return limit;
  }

  // Publishes the best `limit` candidates that still stand (see TopProcessRows::orderAndMake),
  // unless the read must stop meanwhile.
  void publishRows(std::vector<TopProcessCandidate> candidates, int limit);

  [[nodiscard]] const ProcessInspector& inspector() const { return *inspector_; }

 private:
  const std::shared_ptr<const ProcessInspector> inspector_;
  std::atomic<int> limit_;
};

}  // namespace corvane
