// One reviewable finding of the AI tool data inventory: what it is, which tool it belongs to, the
// files that make it up with their captured identities, and where it stands. Inventories create
// candidates, the selection filters them and the executor and the AI tool guard consume them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/AITools/AICandidateState.hpp>
#include <CleanupKit/AITools/AIDataKind.hpp>
#include <CleanupKit/AITools/AIDataSection.hpp>
#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/AITools/AITool.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

struct AICleanupCandidate {
  // Everything a candidate is made of, in declaration order. `id` and `contextPath` may be left
  // absent and are then derived (see `make`).
  struct Parameters {
    std::optional<std::string> id;
    AITool tool = AITool::codex;
    AIDataKind kind = AIDataKind::cache;
    std::string title;
    std::vector<AIResource> resources;
    AICandidateState state = AICandidateState::ready;
    std::string reason;
    std::optional<Clock::WallTime> lastActivity;
    std::map<std::string, std::string> metadata;
    std::optional<CliTool> cliTool;
    std::optional<std::string> contextPath;
  };

  // The one constructor. An absent context path becomes the first resource's path (empty without
  // resources); an absent id becomes tool ":" kind ":" context path in raw values
  // ("codex:cache:/home/a/Library/Caches/Codex", "ollama:model:").
  [[nodiscard]] static AICleanupCandidate make(Parameters parameters);

  // Stable across scans; selections and pages key candidates by it. Fixed at creation, like
  // `tool`, `kind`, `title`, `resources` and `contextPath`.
  std::string id;
  AITool tool = AITool::codex;
  AIDataKind kind = AIDataKind::cache;
  std::string title;
  // The files and folders of the candidate, each with the identity it had at capture.
  std::vector<AIResource> resources;
  AICandidateState state = AICandidateState::ready;
  // Why the state is not `ready` (a code the page explains); may be empty.
  std::string reason;
  // The latest evidence of use.
  std::optional<Clock::WallTime> lastActivity;
  // Facts the producing inventory recorded.
  std::map<std::string, std::string> metadata;
  // The command-line tool the candidate stands for; present only on `tool` candidates.
  std::optional<CliTool> cliTool;
  // The path that locates the candidate: absolute, or empty.
  std::string contextPath;

  [[nodiscard]] const std::string& path() const { return contextPath; }
  // The resources' bytes, each counted once (`AIResourceTotals::bytes`).
  [[nodiscard]] std::uint64_t bytes() const;
  // The page section of the candidate's kind and context path.
  [[nodiscard]] AIDataSection dataSection() const;
  // Only a `ready` candidate with resources may be selected, and only a cache, old version,
  // conversation, model or leftover; worktrees, tools and databases never.
  [[nodiscard]] bool canSelect() const;

  friend bool operator==(const AICleanupCandidate&, const AICleanupCandidate&) = default;
};

}  // namespace corvane
