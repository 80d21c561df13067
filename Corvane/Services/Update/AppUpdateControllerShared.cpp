// The process's update controller and the build settings behind it: the update host and the
// Ed25519 public key that every archive must be signed with. Without both, no update can be
// trusted, so the build counts as a development build and never contacts a feed.
#include <QCoreApplication>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "Services/Update/AppUpdateController.hpp"
#include "Services/Update/LinuxUpdateDriver.hpp"
#include "Services/Update/UpdateURLPolicy.hpp"

#ifndef CORVANE_UPDATE_HOST
#define CORVANE_UPDATE_HOST ""
#endif
#ifndef CORVANE_UPDATE_PUBLIC_KEY
#define CORVANE_UPDATE_PUBLIC_KEY ""
#endif

namespace corvane {

std::string AppUpdateController::officialHost() {
  return CORVANE_UPDATE_HOST;
}

bool AppUpdateController::isProductionBuildConfigured() {
  return std::string_view(PlatformContext::bundleIdentifier) == "zir.oruziru.rod" &&
         !officialHost().empty() && !std::string_view(CORVANE_UPDATE_PUBLIC_KEY).empty();
}

AppUpdateController& AppUpdateController::shared() {
  static AppUpdateController controller([] {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) {
      arguments.push_back(argument.toStdString());
    }
    return Environment{
        .isProductionBuild = isProductionBuildConfigured(),
        .now = [] { return SystemClock().now(); },
        .officialHost = officialHost(),
        .arguments = std::move(arguments),
        .mainQueue = &MainQueue::shared(),
        .coordinator = &ResourceMutationCoordinator::shared(),
        .makeDriver =
            [](AppUpdateController& delegate) {
              return LinuxUpdateDriver::make(
                  delegate,
                  LinuxUpdateDriver::Settings::standard(officialHost(), CORVANE_UPDATE_PUBLIC_KEY));
            },
    };
  }());
  return controller;
}

}  // namespace corvane
