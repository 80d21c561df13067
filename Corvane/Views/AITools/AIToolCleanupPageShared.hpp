// The AI tool cleanup page's model over the application's one AI tool cleanup service, as the QML
// singleton `AIToolCleanupPage`; tools are uninstalled through the software service's sheet and
// items revealed through the desktop's file manager.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Views/AITools/AIToolCleanupPageModel.hpp"
#include "Views/PageShared.hpp"

namespace corvane {

class AIToolCleanupPageShared : public PageShared<AIToolCleanupPageShared, AIToolCleanupPageModel> {
  Q_OBJECT
  QML_NAMED_ELEMENT(AIToolCleanupPage)
  QML_SINGLETON
  Q_PROPERTY(corvane::AIToolCleanupPageModel* model READ model CONSTANT)

 public:
  using PageShared::PageShared;

  // The page model on AIToolCleanupService::shared(), living as long as the process.
  [[nodiscard]] static AIToolCleanupPageModel& sharedModel();
};

}  // namespace corvane
