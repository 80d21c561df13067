// Runs trash-cli, a freedesktop Trash client, in a child process that sees only a fixture's home
// Trash, so tests can check that what was moved there comes back with an ordinary client.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane::testing {

// Both client programs are installed (scripts/setup.sh installs them).
inline bool hasTrashClient() {
  return ::access("/usr/bin/trash-list", X_OK) == 0 &&
         ::access("/usr/bin/trash-restore", X_OK) == 0;
}

inline std::string shellQuoted(std::string_view text) {
  std::string result = "'";
  for (const char character : text) {
    result += character == '\'' ? std::string("'\\''") : std::string(1, character);
  }
  return result + "'";
}

// Runs a trash-cli command in `folder` with the context's home and data folder, the time zone
// `zone` and the given standard input; answers what it printed.
inline std::string runTrashClient(std::string_view command, const std::string& folder,
                                  const PlatformContext& context, std::string_view zone,
                                  std::string_view input = {}) {
  const std::string line = "cd " + shellQuoted(folder) + " && printf %s " + shellQuoted(input) +
                           " | env -i PATH=/usr/bin:/bin TZ=" + std::string(zone) +
                           " HOME=" + shellQuoted(context.homeDirectory) +
                           " XDG_DATA_HOME=" + shellQuoted(context.dataHome) + " " +
                           std::string(command) + " 2>&1";
  std::string output;
  if (FILE* pipe = ::popen(line.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
      output.append(buffer.data(), count);
    }
    ::pclose(pipe);
  }
  return output;
}

}  // namespace corvane::testing
