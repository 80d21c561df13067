// The animation clock of one scan page as QML holds it: the page creates one
// (`CVScanAnimationClock { id: scanClock }`) and hands it to every activity card it shows. Cards
// call `sync` from their handlers and `release` when they leave the screen; the artwork reads
// `time()` on each frame. Only `stageID` notifies, so a running scan redraws the artwork alone.
// Main thread only.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Clock.hpp>

#include "Views/Scan/CVScanJourney.hpp"
#include "Views/Scan/ScanAnimationClock.hpp"

namespace corvane {

class CVScanAnimationClock : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The last active stage id seen; empty before any.
  Q_PROPERTY(QString stageID READ stageID NOTIFY stageIDChanged)

 public:
  // On the machine's wall clock.
  explicit CVScanAnimationClock(QObject* parent = nullptr);
  // On `clock`, which must outlive this object (tests pass a manual clock).
  CVScanAnimationClock(const Clock& clock, QObject* parent);
  Q_DISABLE_COPY_MOVE(CVScanAnimationClock)

  [[nodiscard]] QString stageID() const;

  // `owner` is the calling card's own object; `journey` a `scanJourney` (a variant, as the step
  // rows take it).
  Q_INVOKABLE void sync(const QVariant& journey, bool animating, QObject* owner);
  Q_INVOKABLE void release(QObject* owner);
  Q_INVOKABLE void holdAt(QObject* owner, double time);
  // Animation seconds now.
  Q_INVOKABLE [[nodiscard]] double time() const;
  Q_INVOKABLE [[nodiscard]] bool isRunning() const { return state_.isRunning(); }
  // Whether `owner` drives the clock.
  Q_INVOKABLE [[nodiscard]] bool isDrivenBy(QObject* owner) const;

 Q_SIGNALS:
  void stageIDChanged();

 private:
  const Clock& clock_;
  ScanAnimationClock state_;
};

}  // namespace corvane
