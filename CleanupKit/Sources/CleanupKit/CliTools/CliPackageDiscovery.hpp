// Finds the command-line tools that npm, Homebrew and uv installed for the user. Read-only: it
// lists folders, reads "package.json" files and runs listing commands. Nothing here reports an
// error: a missing package manager, a failing command or an unreadable file gives fewer records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/CliTools/MutableTool.hpp>

namespace corvane::CliToolInventory {

// The global npm package folders that exist: "/opt/homebrew/lib/node_modules" and
// "/usr/local/lib/node_modules" (under the system root), the home's ".local/lib/node_modules"
// and ".npm-global/lib/node_modules", and the folder that "npm root -g" prints in the login
// shell (8 s). Standardized, each once, in that order.
[[nodiscard]] std::vector<std::string> npmGlobalRoots(const CliToolEnvironment& environment,
                                                      const CancellationCheck& isCancelled = {});

// The command names that the "package.json" of the package folder `path` declares: the folder's
// name for a "bin" text, the sorted keys of a "bin" object, else none (also for a missing or
// malformed file).
[[nodiscard]] std::vector<std::string> binsFromPackage(std::string_view path);

// One record per package folder (scoped packages as "@scope/name") of every global npm root.
[[nodiscard]] std::vector<MutableTool> scanNpmGlobals(bool computeSize,
                                                      const CliToolEnvironment& environment,
                                                      const CancellationCheck& isCancelled = {});

// One record per formula that "brew list --formula" (20 s) lists, that is not noise and is
// interesting, and whose "brew --prefix" (5 s) answers; Homebrew must be on the application's
// own search path.
[[nodiscard]] std::vector<MutableTool> scanBrew(bool computeSize,
                                                const CliToolEnvironment& environment,
                                                const CancellationCheck& isCancelled = {});

// One tool of a "uv tool list" listing: its name and the commands listed under it.
struct UvToolListing {
  std::string name;
  std::vector<std::string> commands;
  friend bool operator==(const UvToolListing&, const UvToolListing&) = default;
};

// The tools of a "uv tool list" output: a line "name version" starts a tool, the lines "- command"
// below it list its commands.
[[nodiscard]] std::vector<UvToolListing> parseUvToolList(std::string_view output);

// The environment folder of the uv tool `name`: the home's ".local/share/uv/tools/<name>", else
// the folder under what "uv tool dir" prints in the login shell (8 s), when it exists; else the
// empty text. A name that is not a single path component has no folder.
[[nodiscard]] std::string uvToolEnvPath(std::string_view name,
                                        const CliToolEnvironment& environment,
                                        const CancellationCheck& isCancelled = {});

// One record per tool that "uv tool list" lists in the login shell (15 s); uv must be on the
// application's own search path.
[[nodiscard]] std::vector<MutableTool> scanUvTools(bool computeSize,
                                                   const CliToolEnvironment& environment,
                                                   const CancellationCheck& isCancelled = {});

}  // namespace corvane::CliToolInventory
