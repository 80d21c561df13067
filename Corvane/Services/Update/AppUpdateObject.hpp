// The update controller as QML sees it, the `AppUpdate` singleton: the published stage,
// its percent and version, the last error's text, the two actions of the update download control
// and the probe the shell starts on every show and activation. The control's texts come from
// here too, for any stage, so a control can show a stage that a test hands it.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Foundation/Bridge/SharedServiceFace.hpp"
#include "Services/Update/AppUpdateController.hpp"

namespace corvane {

class AppUpdateObject : public QObject,
                        public SharedServiceFace<AppUpdateObject, AppUpdateController> {
  Q_OBJECT
  QML_NAMED_ELEMENT(AppUpdate)
  QML_SINGLETON
  Q_PROPERTY(Stage stage READ stage NOTIFY changed)
  // 0 to 100 while downloading or preparing with a known percent; -1 otherwise.
  Q_PROPERTY(int percent READ percent NOTIFY changed)
  // The offered version while `available`; empty otherwise.
  Q_PROPERTY(QString version READ version NOTIFY changed)
  // The text of the error that ended the last run; empty when none.
  Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY changed)
  // The product web site; empty in a build without an update host.
  Q_PROPERTY(QString websiteURL READ websiteURL CONSTANT)

 public:
  // The controller's stages, valued as its own so that they convert one to one.
  enum class Stage {
    Available = static_cast<int>(AppUpdateStage::Kind::available),
    Downloading = static_cast<int>(AppUpdateStage::Kind::downloading),
    Preparing = static_cast<int>(AppUpdateStage::Kind::preparing),
    Idle = static_cast<int>(AppUpdateStage::Kind::idle),
    Probing = static_cast<int>(AppUpdateStage::Kind::probing),
    Checking = static_cast<int>(AppUpdateStage::Kind::checking),
    WaitingToInstall = static_cast<int>(AppUpdateStage::Kind::waitingToInstall),
    Installing = static_cast<int>(AppUpdateStage::Kind::installing),
    Current = static_cast<int>(AppUpdateStage::Kind::current),
    Unavailable = static_cast<int>(AppUpdateStage::Kind::unavailable),
    Failed = static_cast<int>(AppUpdateStage::Kind::failed),
    Cancelled = static_cast<int>(AppUpdateStage::Kind::cancelled),
    Development = static_cast<int>(AppUpdateStage::Kind::development),
  };
  Q_ENUM(Stage)

  // `controller` must outlive the object.
  explicit AppUpdateObject(AppUpdateController& controller, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AppUpdateObject)

  [[nodiscard]] Stage stage() const;
  [[nodiscard]] int percent() const;
  [[nodiscard]] QString version() const;
  [[nodiscard]] QString errorDetail() const;
  [[nodiscard]] static QString websiteURL();

  Q_INVOKABLE void downloadAndInstall() { controller_.downloadAndInstall(); }
  Q_INVOKABLE void cancel() { controller_.cancel(); }
  Q_INVOKABLE void checkForUpdateIfNeeded() { controller_.checkForUpdateIfNeeded(); }

  // The control's texts for a stage, percent (-1: unknown) and version, in the interface
  // language.
  Q_INVOKABLE [[nodiscard]] QString statusText(corvane::AppUpdateObject::Stage stage,
                                               int percent) const;
  Q_INVOKABLE [[nodiscard]] QString helpText(corvane::AppUpdateObject::Stage stage, int percent,
                                             const QString& version,
                                             const QString& errorDetail) const;
  Q_INVOKABLE [[nodiscard]] QString accessibilityLabel(corvane::AppUpdateObject::Stage stage,
                                                       const QString& version) const;

 Q_SIGNALS:
  void changed();

 private:
  AppUpdateController& controller_;
  Connection observer_;
};

}  // namespace corvane
