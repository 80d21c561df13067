/*
 * Predicts, without starting or downloading anything, how a server could be obtained, by applying
 * the executable checks and the URL and digest condition that the installer applies itself.
 */
#include "Services/AI/LocalModels/OllamaServerSource.hpp"

#include <algorithm>

#include <PlatformKit/FileSystem.hpp>

#include "Services/AI/LocalModels/OllamaRuntime.hpp"

namespace corvane::OllamaServerSources {

OllamaServerSource find(const std::vector<std::string>& candidates,
                        const OllamaRuntimeInstaller::Settings& installer) {
  const bool onMachine = std::ranges::any_of(
      candidates, [](const std::string& path) { return FileSystem::isExecutableFile(path); });
  // A program on the machine or an earlier install wins over the download, and the install folder
  // is searched only when no candidate is executable.
  if (onMachine || OllamaRuntimeInstaller::locateExecutable(installer.target())) {
    return OllamaServerSource::installedProgram;
  }
  // The installer requests nothing without both.
  return installer.archiveURL && !installer.expectedSHA256.empty() ? OllamaServerSource::download
                                                                   : OllamaServerSource::none;
}

OllamaServerSource current() {
  return find(OllamaRuntime::Settings{}.candidates,
              OllamaRuntimeInstaller::pinnedSettings(PlatformContext::shared()));
}

}  // namespace corvane::OllamaServerSources
