/*
 * Gives each tool its fixed display name, kept apart from the raw keys, so changing a title here
 * leaves stored keys alone.
 */
#include <CleanupKit/AITools/AITool.hpp>

namespace corvane {

std::string_view name(AITool tool) {
  switch (tool) {
    case AITool::codex:
      return "Codex";
    case AITool::claude:
      return "Claude Code";
    case AITool::cursor:
      return "Cursor";
    case AITool::copilot:
      return "GitHub Copilot";
    case AITool::antigravity:
      return "Antigravity";
    case AITool::opencode:
      return "OpenCode";
    case AITool::kimi:
      return "Kimi CLI";
    case AITool::gemini:
      return "Gemini CLI";
    case AITool::ollama:
      return "Ollama";
    case AITool::lmstudio:
      return "LM Studio";
  }
  // Reached only by a value outside the enumerators, which gets an empty name.
  return {};
}

}  // namespace corvane
