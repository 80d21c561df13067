// The page sections in which AI tool data is shown, in the order the page offers them, and the
// rule that puts a candidate's kind and path into one.
#pragma once

#include <array>
#include <string_view>

#include <CleanupKit/AITools/AIDataKind.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AIDataSection {
  // Data of desktop applications under a Library folder.
  appData,
  // Data of command-line tools.
  cliData,
  conversations,
  models,
  worktrees,
};

template <>
struct RawValues<AIDataSection> {
  static constexpr std::array<std::string_view, 5> values = {"appData", "cliData", "conversations",
                                                             "models", "worktrees"};
};

// Conversations, worktrees and models have their own sections; old versions, leftovers and
// tools are command-line data. A cache or database is command-line data when it is Kimi's
// cache under "Library/Caches/kimi" (exact case), application data when its path holds
// "/Library/" or, on Linux, "/.config/", and command-line data otherwise.
[[nodiscard]] AIDataSection classify(AIDataKind kind, std::string_view path);

}  // namespace corvane
