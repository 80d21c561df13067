// The application's cleanup page model.
#include "Views/Cleanup/CleanupPageShared.hpp"

#include <CleanupKit/Junk/CleanupService.hpp>

#include "Services/AIReview/CleanupAIScan.hpp"
#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Services/Navigation/AppNavigator.hpp"

namespace corvane {

// The function-local statics are initialised once, in this order, by the first call, so the
// handlers are attached before any caller receives the model.
CleanupPageModel& CleanupPageShared::sharedModel() {
  static FileManagerReveal reveal;
  static CleanupPageModel model(CleanupService::shared(), PlatformContext::shared());
  static const bool wired = [] {
    CleanupService::shared().setRevealHandler([](const std::string& path) { reveal.reveal(path); });
    connectPreviewReadiness(AppNavigator::shared(), CleanupService::shared());
    model.setAIConfigured([] { return CleanupAIScan::isConfigured(); });
    // The callback only posts the enrichment to the main queue. The closure copies useAI because
    // the parameter no longer exists once the callback has returned.
    model.setReviewAfterScan([](bool useAI) {
      MainQueue::shared().post(
          [useAI] { CleanupAIScan::enrichIfNeeded(CleanupService::shared(), useAI); });
    });
    return true;
  }();
  (void)wired;
  return model;
}

void CleanupPageShared::connectPreviewReadiness(AppNavigator& navigator,
                                                const CleanupService& service) {
  // The closure holds a reference to the service and gathers the facts anew on every call, so the
  // answer follows the service's current state.
  navigator.setPreviewReadiness(
      [&service] { return cleanupPreviewReady(CleanupPreviewFacts::of(service)); });
}

}  // namespace corvane
