// The processes with the largest physical memory footprint (RssAnon + RssShmem + VmSwap of
// /proc/<pid>/status, in bytes), each confirmed by its identity before it is listed. Keeps
// nothing between reads.
#pragma once

#include <memory>
#include <string_view>

#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Processes/TopProcessSampler.hpp>

namespace corvane {

class RAMProcessSampler final : public TopProcessSampler {
 public:
  static constexpr std::string_view queueLabel = "com.corvane.MonitorKit.RAMProcess";

  // Create with makeSampler.
  RAMProcessSampler(int limit, int interval, Callback callback, SamplerEnvironment environment,
                    std::shared_ptr<const ProcessInspector> inspector);

 protected:
  void read() override;
};

}  // namespace corvane
