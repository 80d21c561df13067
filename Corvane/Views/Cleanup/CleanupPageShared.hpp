// The cleanup page's model over the application's one cleanup service, as the QML singleton
// `CleanupPage`; the service reveals items through the desktop's file manager, and the navigator
// reads from it whether a preview is ready.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Views/Cleanup/CleanupPageModel.hpp"
#include "Views/PageShared.hpp"

namespace corvane {

class AppNavigator;

class CleanupPageShared : public PageShared<CleanupPageShared, CleanupPageModel> {
  Q_OBJECT
  QML_NAMED_ELEMENT(CleanupPage)
  QML_SINGLETON
  Q_PROPERTY(corvane::CleanupPageModel* model READ model CONSTANT)

 public:
  using PageShared::PageShared;

  // The page model on CleanupService::shared(), living as long as the process.
  [[nodiscard]] static CleanupPageModel& sharedModel();

  // Makes `navigator` drop a scan request that meets a ready preview of `service` (a scan or
  // cleanup under way, a fresh preview, a preview with groups), so that opening the page through
  // the navigator scans only when nothing is ready. `service` must outlive its use.
  static void connectPreviewReadiness(AppNavigator& navigator, const CleanupService& service);
};

}  // namespace corvane
