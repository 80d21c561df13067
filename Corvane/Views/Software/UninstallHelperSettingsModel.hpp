// The privileged helper panel: the registration state as last read, an enable or disable under
// way, and the failure of the last one. The state is read off the main thread when the panel
// shows, after an enable or disable and when the application becomes active; the panel shows
// the last reading. A result that arrives after the panel went is dropped.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/MainQueue.hpp>

#include "Views/Software/GuardedWork.hpp"
#include "Views/Software/UninstallErrorText.hpp"
#include "Views/Software/UninstallHelperAccess.hpp"

namespace corvane {

class UninstallHelperSettingsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A sheet or the settings page makes the helper panel's model")

  Q_PROPERTY(
      corvane::UninstallHelperSettingsModel::Registration state READ registration NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString stateLine READ stateLine NOTIFY changed)
  Q_PROPERTY(bool showsDisable READ showsDisable NOTIFY changed)
  Q_PROPERTY(bool canEnable READ canEnable NOTIFY changed)
  Q_PROPERTY(QList<corvane::UninstallErrorValue> failure READ failureValues NOTIFY changed)

 public:
  using State = UninstallHelperAccess::State;
  // The registration state as QML reads it.
  enum Registration { Unavailable, NotRegistered, RequiresApproval, Enabled };
  Q_ENUM(Registration)

  // `queue` must outlive the work the model starts.
  UninstallHelperSettingsModel(UninstallHelperAccess access, MainQueue& queue,
                               QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(UninstallHelperSettingsModel)
  ~UninstallHelperSettingsModel() override = default;

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] Registration registration() const;
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] QString stateLine() const;
  [[nodiscard]] bool showsDisable() const { return state_ == State::enabled; }
  [[nodiscard]] bool canEnable() const { return state_ != State::unavailable && !busy_; }
  [[nodiscard]] const std::vector<UninstallErrorText::Entry>& failure() const { return failure_; }
  [[nodiscard]] QList<UninstallErrorValue> failureValues() const;

  // Synchronises the registration, then reads the state; calls `then` after the reading.
  void refresh(std::function<void()> then);
  Q_INVOKABLE void refresh() { refresh({}); }
  // An enable or disable, then a fresh reading.
  Q_INVOKABLE void perform(bool disable);
  // The interface language changed.
  Q_INVOKABLE void retranslate() { Q_EMIT changed(); }

 Q_SIGNALS:
  void changed();

 private:
  UninstallHelperAccess access_;
  GuardedWork work_;
  State state_ = State::unavailable;
  bool busy_ = false;
  std::vector<UninstallErrorText::Entry> failure_;
};

}  // namespace corvane
