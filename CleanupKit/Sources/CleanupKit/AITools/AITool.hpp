// The AI coding tools and local model runtimes whose data the cleanup engines know. The raw value
// is the stable key that candidates, guards and settings exchange; the order is the order in
// which pages and guards walk the tools.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AITool {
  codex,
  claude,
  cursor,
  copilot,
  antigravity,
  opencode,
  kimi,
  gemini,
  ollama,
  lmstudio
};

template <>
struct RawValues<AITool> {
  static constexpr std::array<std::string_view, 10> values = {
      "codex",    "claude", "cursor", "copilot", "antigravity",
      "opencode", "kimi",   "gemini", "ollama",  "lmstudio"};
};

// The tool's display name ("Claude Code", "LM Studio"); a fixed text in every language.
[[nodiscard]] std::string_view name(AITool tool);

}  // namespace corvane
