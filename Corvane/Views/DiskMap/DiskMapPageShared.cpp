#include "Views/DiskMap/DiskMapPageShared.hpp"

#include <QJSEngine>

#include <PlatformKit/PlatformContext.hpp>

#include "Services/DesktopIntegration/FileManagerReveal.hpp"

namespace corvane {

DiskMapPageModel& DiskMapPageShared::sharedModel() {
  static FileManagerReveal reveal;
  static DiskMapPageModel model(DiskMapModel::shared(), PlatformContext::shared().homeDirectory,
                                [](const std::string& path) { reveal.reveal(path); });
  return model;
}

DiskMapPageShared* DiskMapPageShared::create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/) {
  static DiskMapPageShared shared(sharedModel());
  QJSEngine::setObjectOwnership(&shared, QJSEngine::CppOwnership);
  return &shared;
}

}  // namespace corvane
