// The private rules of the tool data leftovers: the known data folders of command-line AI tools,
// the names by which a tool claims things, and the proof that a path is gone.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::OrphanScanner::Detail {

// One known data folder: the lower-case brand words that name its tool, the folder relative to
// the home folder, and the tool's title.
struct CliDataFingerprint {
  std::vector<std::string> brands;
  std::string relative;
  std::string title;
};

// The seven known folders, ".openclaw" first and ".grok" last.
[[nodiscard]] const std::vector<CliDataFingerprint>& cliDataFingerprints();

// The lower-case texts by which `tool` claims files: derived from its package id, display name and
// command names (the last "/" part, its "-", "_" and "." pieces, and the whole text's " ", "-" and
// "_" pieces, each long enough).
[[nodiscard]] std::set<std::string> ownershipTokens(const CliTool& tool);

// The tokens of every tool with a program still on disk, and "kimi" while the desktop
// application's data folders exist in `home`.
[[nodiscard]] std::set<std::string> activeCLIOwnershipTokens(const std::vector<CliTool>& tools,
                                                             std::string_view home);

// `path` is provably gone: absolute, without NUL, on no external volume, already in standard and
// resolved form, and `lstat` fails with ENOENT. Any doubt (permission, another error) says no.
[[nodiscard]] bool isProvablyAbsent(std::string_view path, const PlatformContext& context);

}  // namespace corvane::OrphanScanner::Detail
