// The record of one running health scan and what the assistant step hands its completion;
// shared by the files of the scan service.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/Diagnostic/DiagnosticScanService.hpp"

namespace corvane {

struct DiagnosticScanService::Run {
  Run(std::shared_ptr<DiagnosticMonitor> monitor, bool withAI, CancellationToken stop,
      Completion done)
      : useAI(withAI),
        token(std::move(stop)),
        completion(std::move(done)),
        hold(std::move(monitor)) {}

  // Zero for an answer from a fresh result.
  std::int64_t generation = 0;
  bool useAI = false;
  CancellationToken token;
  Completion completion;
  DiagnosticSamplingHold hold;
  std::uint64_t junkBytes = 0;
  std::uint64_t trashBytes = 0;
  bool cleanupIsPartial = false;
  std::vector<InstalledApp> apps;
};

// What the assistant step hands the completion.
struct DiagnosticScanService::Assisted {
  std::vector<TovikAction> actions;
  std::optional<std::string> rawReply;
};

}  // namespace corvane
