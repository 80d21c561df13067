/*
 * Adapts the monitor service to the scan's interface by plain forwarding, and ties the begin and
 * end of diagnostic sampling to the lifetime of a hold object.
 */
#include "Services/Diagnostic/DiagnosticMonitor.hpp"

#include <utility>

#include <MonitorKit/Service/MonitorService.hpp>

namespace corvane {
namespace {

class ServiceMonitor final : public DiagnosticMonitor {
 public:
  explicit ServiceMonitor(MonitorService& service) : service_(service) {}
  [[nodiscard]] MonitorSnapshot snapshot() const override { return service_.snapshot(); }
  UUID beginDiagnosticSampling() override { return service_.beginDiagnosticSampling(); }
  void endDiagnosticSampling(const UUID& token) override { service_.endDiagnosticSampling(token); }

 private:
  MonitorService& service_;
};

}  // namespace

std::shared_ptr<DiagnosticMonitor> DiagnosticMonitor::of(MonitorService& service) {
  return std::make_shared<ServiceMonitor>(service);
}

// The monitor must not be null, as sampling begins at once. monitor_ is declared before token_ and
// so is set first; swapping the two members would call through an empty pointer.
DiagnosticSamplingHold::DiagnosticSamplingHold(std::shared_ptr<DiagnosticMonitor> monitor)
    : monitor_(std::move(monitor)), token_(monitor_->beginDiagnosticSampling()) {}

void DiagnosticSamplingHold::release() {
  // The exchange empties token_ before the monitor is called, so a second release, or the
  // destructor after a release, finds nothing to end.
  if (std::optional<UUID> token = std::exchange(token_, std::nullopt)) {
    monitor_->endDiagnosticSampling(*token);
  }
}

}  // namespace corvane
