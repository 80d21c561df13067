// The disk map page's model over the application's disk map model, as the QML singleton
// `DiskMapPage`; items are revealed in the desktop's file manager, and the folder chooser is the
// one the application installs (tests install their own).
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Views/DiskMap/DiskMapPageModel.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class DiskMapPageShared : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(DiskMapPage)
  QML_SINGLETON
  Q_PROPERTY(corvane::DiskMapPageModel* model READ model CONSTANT)

 public:
  explicit DiskMapPageShared(DiskMapPageModel& model, QObject* parent = nullptr)
      : QObject(parent), model_(model) {}
  Q_DISABLE_COPY_MOVE(DiskMapPageShared)
  ~DiskMapPageShared() override = default;

  // The page model on DiskMapModel::shared(), living as long as the process.
  [[nodiscard]] static DiskMapPageModel& sharedModel();
  static DiskMapPageShared* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  [[nodiscard]] DiskMapPageModel* model() const { return &model_; }

 private:
  DiskMapPageModel& model_;
};

}  // namespace corvane
