// What one AI tool cleanup candidate is: a cache, a superseded program version, a conversation,
// a worktree, a model, data a removed tool left behind, the tool's program itself or a database.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AIDataKind {
  cache,
  oldVersion,
  conversation,
  worktree,
  model,
  leftover,
  tool,
  database
};

template <>
struct RawValues<AIDataKind> {
  static constexpr std::array<std::string_view, 8> values = {
      "cache", "oldVersion", "conversation", "worktree", "model", "leftover", "tool", "database"};
};

}  // namespace corvane
