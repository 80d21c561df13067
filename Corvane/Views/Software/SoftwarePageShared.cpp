#include "Views/Software/SoftwarePageShared.hpp"

#include <PlatformKit/PlatformContext.hpp>

#include "App/AppNavigator.hpp"
#include "Views/Cleanup/FileManagerReveal.hpp"
#include "Views/Software/SoftwareAIReview.hpp"
#include "Views/Software/UninstallSheetServices.hpp"

namespace corvane {

SoftwarePageModel& SoftwarePageShared::sharedModel() {
  static FileManagerReveal reveal;
  static SoftwarePageModel model(SoftwareService::shared(), AppNavigator::shared(),
                                 MainQueue::shared(),
                                 std::string(PlatformContext::bundleIdentifier));
  static const bool wired = [] {
    model.setRevealer([](const std::string& path) { reveal.reveal(path); });
    model.setInventoryRunner(
        [] { SoftwareAIReview::runInventory(SoftwareService::shared(), true); });
    model.setSheetServices(UninstallSheetServices::live(
        SoftwareService::shared(), [](const std::string& path) { reveal.reveal(path); }));
    return true;
  }();
  (void)wired;
  return model;
}

}  // namespace corvane
