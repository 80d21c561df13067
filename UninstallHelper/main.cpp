// corvane-uninstall-helper: the privileged helper, started as root by systemd when the
// application connects to its socket. It reads no arguments; everything it trusts is bound here.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <UninstallHelperDaemon/HelperDaemon.hpp>
#include <UninstallHelperDaemon/SocketActivation.hpp>
#include <UninstallHelperIPC/ProcessCommandRunner.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

int main() {
  using namespace corvane;
  constexpr std::string_view ownProgram = "/proc/self/exe";
  const std::optional<std::string> helper = ProcFs::executablePath("/proc", ::getpid());
  if (::geteuid() == 0 && !helper) {
    std::fputs("uninstall_helper_start_failed\n", stderr);
    return 1;
  }
  // The application is the `corvane` installed beside this helper.
  const std::string root = UninstallHelperTrust::installationRoot(helper.value_or("/"));
  DaemonConfiguration configuration{
      .endpoint = UninstallHelperTrust::current(UninstallHelperTrust::Role::helper),
      .clientExecutable = (root == "/" ? std::string() : root) + "/" +
                          std::string(UninstallHelperTrust::clientExecutableInRoot),
      .procRoot = "/proc",
      .userLookup = UninstallHelperCaller::lookUpSystemUser,
      .authorizationTools = {.runner = processCommandRunner()},
      .contextFactory = TrustedUninstallContext::production,
      .moveHooks = {},
      .clock = std::make_shared<SystemClock>(),
      .startupExecutable = std::string(ownProgram),
  };
  return HelperDaemon::run(std::move(configuration), SocketActivation::takeFromEnvironment);
}
