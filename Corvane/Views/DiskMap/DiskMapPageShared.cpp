/*
 * Keeps one page model for the process, built on the first call over the shared disk map model and
 * the platform's home directory.
 */
#include "Views/DiskMap/DiskMapPageShared.hpp"

#include <PlatformKit/PlatformContext.hpp>

#include "Services/DesktopIntegration/FileManagerReveal.hpp"

namespace corvane {

DiskMapPageModel& DiskMapPageShared::sharedModel() {
  static FileManagerReveal reveal;
  // The callback uses `reveal` without capturing it, so `reveal` is constructed first and outlives
  // the model.
  static DiskMapPageModel model(DiskMapModel::shared(), PlatformContext::shared().homeDirectory,
                                [](const std::string& path) { reveal.reveal(path); });
  return model;
}

}  // namespace corvane
