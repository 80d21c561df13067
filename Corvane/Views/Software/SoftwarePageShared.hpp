// The software page's model over the application's one software service and navigator, as the
// QML singleton `SoftwarePage`; the page reveals items through the desktop's file manager and
// its inventories are reviewed by the assistant.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Views/Software/SoftwarePageModel.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class SoftwarePageShared : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SoftwarePage)
  QML_SINGLETON
  Q_PROPERTY(corvane::SoftwarePageModel* model READ model CONSTANT)

 public:
  explicit SoftwarePageShared(SoftwarePageModel& model, QObject* parent = nullptr)
      : QObject(parent), model_(model) {}
  Q_DISABLE_COPY_MOVE(SoftwarePageShared)
  ~SoftwarePageShared() override = default;

  // The singleton; the model lives as long as the process.
  static SoftwarePageShared* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  [[nodiscard]] SoftwarePageModel* model() const { return &model_; }

 private:
  SoftwarePageModel& model_;
};

}  // namespace corvane
