// Where a local model server would come from while none answers at the local endpoint: a server
// program on this machine or one installed earlier, which the runtime starts; the download built
// into this build; or nowhere, when the build names no download host or digest and the user has
// to install the server.
#pragma once

#include <string>
#include <vector>

#include "Services/AI/LocalModels/OllamaRuntimeInstaller.hpp"

namespace corvane {

enum class OllamaServerSource { installedProgram, download, none };

namespace OllamaServerSources {

// From the runtime's candidate programs and the installer's settings (its earlier install and
// its download). Reads the file system.
[[nodiscard]] OllamaServerSource find(const std::vector<std::string>& candidates,
                                      const OllamaRuntimeInstaller::Settings& installer);
// This machine with this build's candidates and pinned release.
[[nodiscard]] OllamaServerSource current();

}  // namespace OllamaServerSources
}  // namespace corvane
