/*
 * Builds the one page model on the first call, connects it to the file manager, the inventory
 * runner and the sheet services, and returns that same model afterwards.
 */
#include "Views/Software/SoftwarePageShared.hpp"

#include <PlatformKit/PlatformContext.hpp>

#include "Services/AIReview/SoftwareAIReview.hpp"
#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Software/UninstallSheetServices.hpp"

namespace corvane {

SoftwarePageModel& SoftwarePageShared::sharedModel() {
  // Declared before the model, so it is destroyed after the callbacks that use it.
  static FileManagerReveal reveal;
  static SoftwarePageModel model(SoftwareService::shared(), AppNavigator::shared(),
                                 MainQueue::shared(),
                                 std::string(PlatformContext::bundleIdentifier));
  // A static's initializer runs once, so later calls do not set the callbacks again.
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
