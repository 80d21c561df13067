// The pet's coordinator for QML: its mood as a raw value and its bubble line, and the overlay's
// chat and assistant state as writable properties (each write refreshes the mood).
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include "Services/Pet/PetCoordinator.hpp"

namespace corvane {

class PetCoordinatorObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(PetMoodCoordinator)
  Q_PROPERTY(QString mood READ mood NOTIFY moodChanged)
  Q_PROPERTY(QString banterLine READ banterLine NOTIFY banterLineChanged)
  Q_PROPERTY(bool chatOpen READ chatOpen WRITE setChatOpen NOTIFY chatOpenChanged)
  Q_PROPERTY(bool aiSending READ aiSending WRITE setAISending NOTIFY aiSendingChanged)
  Q_PROPERTY(bool aiOff READ aiOff WRITE setAIOff NOTIFY aiOffChanged)

 public:
  // On the application's services.
  explicit PetCoordinatorObject(QObject* parent = nullptr);
  PetCoordinatorObject(PetCoordinatorEnvironment environment,
                       std::function<std::shared_ptr<PetMonitorSource>()> monitor,
                       QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PetCoordinatorObject)
  ~PetCoordinatorObject() override;

  [[nodiscard]] QString mood() const;
  // Empty while no bubble shows.
  [[nodiscard]] QString banterLine() const;
  [[nodiscard]] bool chatOpen() const { return coordinator_->isChatOpen(); }
  void setChatOpen(bool open);
  [[nodiscard]] bool aiSending() const { return coordinator_->isAISending(); }
  void setAISending(bool sending);
  [[nodiscard]] bool aiOff() const { return coordinator_->aiOff(); }
  void setAIOff(bool off) { coordinator_->setAIOff(off); }

  Q_INVOKABLE void start();
  Q_INVOKABLE void stop() { coordinator_->stop(); }
  Q_INVOKABLE void announce(const QString& line) { coordinator_->announce(line.toStdString()); }
  Q_INVOKABLE void clearBanter() { coordinator_->clearBanter(); }
  Q_INVOKABLE void refresh() { coordinator_->refresh(); }

 Q_SIGNALS:
  void moodChanged();
  void banterLineChanged();
  void chatOpenChanged();
  void aiSendingChanged();
  void aiOffChanged();

 private:
  std::function<std::shared_ptr<PetMonitorSource>()> monitor_;
  std::unique_ptr<PetCoordinator> coordinator_;
  Connection changes_;
};

}  // namespace corvane
