// The disk map page's model over the application's disk map model, as the QML singleton
// `DiskMapPage`; items are revealed in the desktop's file manager, and the folder chooser is the
// one the application installs (tests install their own).
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Views/DiskMap/DiskMapPageModel.hpp"
#include "Views/PageShared.hpp"

namespace corvane {

class DiskMapPageShared : public PageShared<DiskMapPageShared, DiskMapPageModel> {
  Q_OBJECT
  QML_NAMED_ELEMENT(DiskMapPage)
  QML_SINGLETON
  Q_PROPERTY(corvane::DiskMapPageModel* model READ model CONSTANT)

 public:
  using PageShared::PageShared;

  // The page model on DiskMapModel::shared(), living as long as the process.
  [[nodiscard]] static DiskMapPageModel& sharedModel();
};

}  // namespace corvane
