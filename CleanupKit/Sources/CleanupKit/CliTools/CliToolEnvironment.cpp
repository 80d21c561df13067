#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <PlatformKit/LoginShell.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

std::string CliToolEnvironment::launchAgentsFolder(std::string_view home) {
  return Path::appendingComponent(home, "Library/LaunchAgents");
}

std::string CliToolEnvironment::systemdUserFolder(const PlatformContext& context,
                                                  std::string_view home) {
  if (Path::standardize(home) == Path::standardize(context.homeDirectory)) {
    return Path::appendingComponent(context.configHome, "systemd/user");
  }
  return Path::appendingComponent(home, ".config/systemd/user");
}

CliToolEnvironment CliToolEnvironment::forContext(const PlatformContext& context) {
  CliToolEnvironment environment;
  environment.context = context;
  environment.loginShellPath = LoginShell::resolve();
  return environment;
}

}  // namespace corvane
