/*
 * Writes shell scripts that take the place of pkaction and pkcheck, and hands out their paths with
 * the real process runner. The constructor installs a definition and a granting check, and a test
 * then overrides either one. Scripts and recorded arguments share one folder, through which a
 * script's run is read back.
 */
#include "PolkitFakes.hpp"

#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <UninstallHelperIPC/ProcessCommandRunner.hpp>

namespace corvane::testing {

std::string pkactionOutput(std::string_view action, std::string_view any, std::string_view inactive,
                           std::string_view active) {
  return std::string(action) +
         ":\n"
         "  description:       Authorize moving the selected app to Trash.\n"
         "  message:           Authorize moving $(application) ($(application.path)) to Trash.\n"
         "  vendor:            Corvane\n"
         "  vendor_url:        \n"
         "  icon:              \n"
         "  implicit any:      " +
         std::string(any) + "\n  implicit inactive: " + std::string(inactive) +
         "\n  implicit active:   " + std::string(active) + "\n\n";
}

PolkitFakes::PolkitFakes(const UninstallHelperEndpoint& endpoint) {
  ::chmod(folder_.path().c_str(), 0755);
  setDefinition(pkactionOutput(endpoint.authorizationRightName()));
  setCheck("exit 0");
}

void PolkitFakes::setDefinition(std::string_view output, int status) const {
  // The output lives in a file that the script prints with cat, so quotes or dollar signs in it
  // are not interpreted by the shell.
  folder_.writeFile("definition", output);
  folder_.writeFile(
      "pkaction",
      "#!/bin/sh\ncat '" + (folder_ / "definition") + "'\nexit " + std::to_string(status) + "\n",
      0755);
}

void PolkitFakes::setCheck(std::string_view body) const {
  // The arguments are written before `body` runs, so they are kept even when it kills the script.
  // The redirection truncates the file, leaving just the latest run.
  folder_.writeFile("pkcheck",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (folder_ / "arguments") + "'\n" +
                        std::string(body) + "\n",
                    0755);
}

std::string PolkitFakes::lastCheckArguments() const {
  // Empty text also means that pkcheck has not run yet.
  return FileSystem::readFile(folder_ / "arguments").valueOr("");
}

UninstallHelperAuthorization::Tools PolkitFakes::tools() const {
  return {.pkactionPath = folder_ / "pkaction",
          .pkcheckPath = folder_ / "pkcheck",
          .runner = processCommandRunner()};
}

}  // namespace corvane::testing
