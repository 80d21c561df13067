// The AI tool cleanup page's model over the application's one AI tool cleanup service, as the QML
// singleton `AIToolCleanupPage`; tools are uninstalled through the software service's sheet and
// items revealed through the desktop's file manager.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Views/AITools/AIToolCleanupPageModel.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class AIToolCleanupPageShared : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(AIToolCleanupPage)
  QML_SINGLETON
  Q_PROPERTY(corvane::AIToolCleanupPageModel* model READ model CONSTANT)

 public:
  explicit AIToolCleanupPageShared(AIToolCleanupPageModel& model, QObject* parent = nullptr)
      : QObject(parent), model_(model) {}
  Q_DISABLE_COPY_MOVE(AIToolCleanupPageShared)
  ~AIToolCleanupPageShared() override = default;

  // The singleton, on AIToolCleanupService::shared(); the model lives as long as the process.
  static AIToolCleanupPageShared* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  [[nodiscard]] AIToolCleanupPageModel* model() const { return &model_; }

 private:
  AIToolCleanupPageModel& model_;
};

}  // namespace corvane
