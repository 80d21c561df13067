// The cleanup page's model over the application's one cleanup service, as the QML singleton
// `CleanupPage`; the service reveals items through the desktop's file manager, and the navigator
// reads from it whether a preview is ready.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Views/Cleanup/CleanupPageModel.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class AppNavigator;

class CleanupPageShared : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CleanupPage)
  QML_SINGLETON
  Q_PROPERTY(corvane::CleanupPageModel* model READ model CONSTANT)

 public:
  explicit CleanupPageShared(CleanupPageModel& model, QObject* parent = nullptr)
      : QObject(parent), model_(model) {}
  Q_DISABLE_COPY_MOVE(CleanupPageShared)
  ~CleanupPageShared() override = default;

  // The singleton, on CleanupService::shared(); the model lives as long as the process.
  static CleanupPageShared* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // Makes `navigator` drop a scan request that meets a ready preview of `service` (a scan or
  // cleanup under way, a fresh preview, a preview with groups), so that opening the page through
  // the navigator scans only when nothing is ready. `service` must outlive its use.
  static void connectPreviewReadiness(AppNavigator& navigator, const CleanupService& service);

  [[nodiscard]] CleanupPageModel* model() const { return &model_; }

 private:
  CleanupPageModel& model_;
};

}  // namespace corvane
