#include "Views/Software/SoftwarePageShared.hpp"

#include <QJSEngine>
#include <QQmlEngine>

#include <PlatformKit/PlatformContext.hpp>

#include "Services/AIReview/SoftwareAIReview.hpp"
#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Software/UninstallSheetServices.hpp"

namespace corvane {

SoftwarePageShared* SoftwarePageShared::create(QQmlEngine* /*engine*/,
                                               QJSEngine* /*scriptEngine*/) {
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
  static SoftwarePageShared shared(model);
  QJSEngine::setObjectOwnership(&shared, QJSEngine::CppOwnership);
  return &shared;
}

}  // namespace corvane
