/*
 * Builds the cleanup page's single model on first use and connects it to the application's shared
 * services through hooks, which carry the model's requests to reveal files, record uninstalled
 * tools and navigate.
 */
#include "Views/AITools/AIToolCleanupPageShared.hpp"

#include <CleanupKit/Uninstall/SoftwareService.hpp>

#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Software/UninstallSheetServices.hpp"

namespace corvane {

AIToolCleanupPageModel& AIToolCleanupPageShared::sharedModel() {
  // Being static, reveal can be used by the lambdas without a capture. It is declared before the
  // model, so it is destroyed after it.
  static FileManagerReveal reveal;
  static AIToolCleanupPageModel model(
      AIToolCleanupService::shared(),
      AIToolCleanupPageModel::Hooks{
          .reveal = [](const std::string& path) { reveal.reveal(path); },
          .isCLIToolCleaned =
              [](const CliTool& tool) { return SoftwareService::shared().isCLIToolCleaned(tool); },
          .markCLIToolCleaned =
              [](const CliTool& tool, const CliUninstallResult& result) {
                SoftwareService::shared().markCLIToolCleaned(tool, result);
              },
          .openCliList =
              [] {
                // The list kind is set before the route changes, so the software page opens on
                // command-line tools.
                SoftwareService::shared().setListKind(SoftwareListKind::cli);
                AppNavigator::shared().setRoute(AppRoute::software);
              },
          .cliSheet =
              UninstallSheetServices::live(SoftwareService::shared(),
                                           [](const std::string& path) { reveal.reveal(path); })
                  .cli,
      },
      MainQueue::shared());
  return model;
}

}  // namespace corvane
