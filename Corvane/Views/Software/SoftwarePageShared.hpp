// The software page's model over the application's one software service and navigator, as the
// QML singleton `SoftwarePage`; the page reveals items through the desktop's file manager and
// its inventories are reviewed by the assistant.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Views/PageShared.hpp"
#include "Views/Software/SoftwarePageModel.hpp"

namespace corvane {

class SoftwarePageShared : public PageShared<SoftwarePageShared, SoftwarePageModel> {
  Q_OBJECT
  QML_NAMED_ELEMENT(SoftwarePage)
  QML_SINGLETON
  Q_PROPERTY(corvane::SoftwarePageModel* model READ model CONSTANT)

 public:
  using PageShared::PageShared;

  // The page model on SoftwareService::shared(), living as long as the process.
  [[nodiscard]] static SoftwarePageModel& sharedModel();
};

}  // namespace corvane
