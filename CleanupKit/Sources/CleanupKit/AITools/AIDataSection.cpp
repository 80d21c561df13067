#include <CleanupKit/AITools/AIDataSection.hpp>

namespace corvane {

AIDataSection classify(AIDataKind kind, std::string_view path) {
  switch (kind) {
    case AIDataKind::conversation:
      return AIDataSection::conversations;
    case AIDataKind::worktree:
      return AIDataSection::worktrees;
    case AIDataKind::model:
      return AIDataSection::models;
    case AIDataKind::oldVersion:
    case AIDataKind::leftover:
    case AIDataKind::tool:
      return AIDataSection::cliData;
    case AIDataKind::cache:
    case AIDataKind::database:
      break;
  }
  // Kimi's command-line tool keeps its cache under Library/Caches on the original platform.
  constexpr std::string_view kimiCache = "/Library/Caches/kimi";
  constexpr std::string_view insideKimiCache = "/Library/Caches/kimi/";
  if (path.ends_with(kimiCache) || path.find(insideKimiCache) != std::string_view::npos) {
    return AIDataSection::cliData;
  }
  // Linux keeps a desktop application's data in the XDG config folder, where Library holds it.
  const bool applicationFolder = path.find("/Library/") != std::string_view::npos ||
                                 path.find("/.config/") != std::string_view::npos;
  return applicationFolder ? AIDataSection::appData : AIDataSection::cliData;
}

}  // namespace corvane
