/*
 * Hands the scan service's state to QML by converting its strings, optionals and wall times to Qt
 * types on each read, so no copy is kept here. The constructor subscribes to the service's
 * announcements, and forward turns each into the notify signal that makes bindings read again.
 * Scan and refresh calls go straight to the service, and their effects come back through those
 * signals.
 */
#include "Services/Diagnostic/DiagnosticScanObject.hpp"

#include <chrono>

namespace corvane {
namespace {

// Cuts the time to whole milliseconds, the resolution of QDateTime, and marks it as UTC.
QDateTime dateOf(Clock::WallTime time) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count(),
      Qt::UTC);
}

QString textOf(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

DiagnosticScanObject::DiagnosticScanObject(DiagnosticScanService& service, QObject* parent)
    : QObject(parent), service_(service) {
  changes_ = service_.changed().connect(
      [this](DiagnosticScanService::Property property) { forward(property); });
}

QString DiagnosticScanObject::phaseHint() const {
  return textOf(service_.phaseHint());
}

QString DiagnosticScanObject::summaryLine() const {
  return textOf(service_.report().summaryLine);
}

QString DiagnosticScanObject::aiNarrative() const {
  return textOf(service_.report().aiNarrative.value_or(std::string()));
}

QDateTime DiagnosticScanObject::scannedAt() const {
  return wasScanned() ? dateOf(service_.report().scannedAt) : QDateTime();
}

QString DiagnosticScanObject::lastError() const {
  return textOf(service_.lastError().value_or(std::string()));
}

QDateTime DiagnosticScanObject::lastAICompletedAt() const {
  const std::optional<Clock::WallTime>& completed = service_.lastAICompletedAt();
  return completed ? dateOf(*completed) : QDateTime();
}

void DiagnosticScanObject::scan(bool useAI, bool force) {
  // The empty token means QML cannot stop this scan, and finish skips the empty completion.
  service_.scan(useAI, force, {}, {});
}

void DiagnosticScanObject::refreshCachedReport() {
  service_.refreshCachedReport();
}

void DiagnosticScanObject::forward(DiagnosticScanService::Property property) {
  switch (property) {
    case DiagnosticScanService::Property::isScanning:
      Q_EMIT isScanningChanged();
      return;
    case DiagnosticScanService::Property::phaseHint:
      Q_EMIT phaseHintChanged();
      return;
    // One signal serves wasScanned, hasFreshResult, summaryLine, aiNarrative and scannedAt.
    case DiagnosticScanService::Property::report:
      Q_EMIT reportChanged();
      return;
    case DiagnosticScanService::Property::lastError:
      Q_EMIT lastErrorChanged();
      return;
    case DiagnosticScanService::Property::lastAICompletedAt:
      Q_EMIT lastAICompletedAtChanged();
      return;
  }
}

}  // namespace corvane
