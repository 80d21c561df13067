// The health scan service as the `DiagnosticScan` QML singleton for the health page, the menu bar
// panel, the pet and the overlay: its published state as properties whose change signals follow
// the service's, and its scan and refresh.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Foundation/Bridge/SharedServiceFace.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"

namespace corvane {

class DiagnosticScanObject : public QObject,
                             public SharedServiceFace<DiagnosticScanObject, DiagnosticScanService> {
  Q_OBJECT
  QML_NAMED_ELEMENT(DiagnosticScan)
  QML_SINGLETON
  Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
  Q_PROPERTY(QString phaseHint READ phaseHint NOTIFY phaseHintChanged)
  Q_PROPERTY(bool wasScanned READ wasScanned NOTIFY reportChanged)
  Q_PROPERTY(bool hasFreshResult READ hasFreshResult NOTIFY reportChanged)
  Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY reportChanged)
  Q_PROPERTY(QString aiNarrative READ aiNarrative NOTIFY reportChanged)
  Q_PROPERTY(QDateTime scannedAt READ scannedAt NOTIFY reportChanged)
  Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
  Q_PROPERTY(QDateTime lastAICompletedAt READ lastAICompletedAt NOTIFY lastAICompletedAtChanged)

 public:
  // `service` must outlive the object.
  explicit DiagnosticScanObject(DiagnosticScanService& service, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DiagnosticScanObject)

  [[nodiscard]] bool isScanning() const { return service_.isScanning(); }
  [[nodiscard]] QString phaseHint() const;
  [[nodiscard]] bool wasScanned() const { return service_.report().wasScanned(); }
  [[nodiscard]] bool hasFreshResult() const { return service_.hasFreshResult(); }
  [[nodiscard]] QString summaryLine() const;
  // Empty without a narrative.
  [[nodiscard]] QString aiNarrative() const;
  // Invalid for a report never scanned.
  [[nodiscard]] QDateTime scannedAt() const;
  // Empty without an error.
  [[nodiscard]] QString lastError() const;
  // Invalid when the assistant has not completed since the last scan started.
  [[nodiscard]] QDateTime lastAICompletedAt() const;

  Q_INVOKABLE void scan(bool useAI, bool force);
  Q_INVOKABLE void refreshCachedReport();

 Q_SIGNALS:
  void isScanningChanged();
  void phaseHintChanged();
  void reportChanged();
  void lastErrorChanged();
  void lastAICompletedAtChanged();

 private:
  void forward(DiagnosticScanService::Property property);

  DiagnosticScanService& service_;
  Connection changes_;
};

}  // namespace corvane
