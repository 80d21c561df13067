// What a health scan needs of the monitor: its current snapshot and a hold on the diagnostic
// sampling demand. The application's monitor service is adapted to it; tests hand in their own.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

class MonitorService;

class DiagnosticMonitor {
 public:
  virtual ~DiagnosticMonitor() = default;
  [[nodiscard]] virtual MonitorSnapshot snapshot() const = 0;
  virtual UUID beginDiagnosticSampling() = 0;
  // An unknown token does nothing.
  virtual void endDiagnosticSampling(const UUID& token) = 0;

  // `service` as a diagnostic monitor; it must outlive the adapter.
  [[nodiscard]] static std::shared_ptr<DiagnosticMonitor> of(MonitorService& service);
};

// Holds one diagnostic sampling token from construction until it is released or destroyed, so
// every way out of a scan gives the token back exactly once.
class DiagnosticSamplingHold {
 public:
  explicit DiagnosticSamplingHold(std::shared_ptr<DiagnosticMonitor> monitor);
  DiagnosticSamplingHold(const DiagnosticSamplingHold&) = delete;
  DiagnosticSamplingHold& operator=(const DiagnosticSamplingHold&) = delete;
  ~DiagnosticSamplingHold() { release(); }

  void release();

 private:
  std::shared_ptr<DiagnosticMonitor> monitor_;
  std::optional<UUID> token_;
};

}  // namespace corvane
