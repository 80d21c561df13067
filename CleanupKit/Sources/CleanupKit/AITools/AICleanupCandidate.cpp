/*
 * Builds cleanup candidates and answers what the page and the selection ask of them. The factory
 * fills in the path and id that callers leave out, and the other methods compute their answers
 * from the stored fields at each call, so nothing derived has to be kept in step when the state
 * changes.
 */
#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AIResourceTotals.hpp>

namespace corvane {

AICleanupCandidate AICleanupCandidate::make(Parameters parameters) {
  AICleanupCandidate candidate;
  // Reads the first resource's path before the resources are moved from further down; the id in
  // turn is built from the context path, so it comes second.
  candidate.contextPath = parameters.contextPath         ? std::move(*parameters.contextPath)
                          : parameters.resources.empty() ? std::string()
                                                         : parameters.resources.front().path;
  candidate.id = parameters.id
                     ? std::move(*parameters.id)
                     : std::string(rawValue(parameters.tool)) + ":" +
                           std::string(rawValue(parameters.kind)) + ":" + candidate.contextPath;
  candidate.tool = parameters.tool;
  candidate.kind = parameters.kind;
  candidate.title = std::move(parameters.title);
  candidate.resources = std::move(parameters.resources);
  candidate.state = parameters.state;
  candidate.reason = std::move(parameters.reason);
  candidate.lastActivity = parameters.lastActivity;
  candidate.metadata = std::move(parameters.metadata);
  candidate.cliTool = std::move(parameters.cliTool);
  return candidate;
}

std::uint64_t AICleanupCandidate::bytes() const {
  return AIResourceTotals::bytes(resources);
}

AIDataSection AICleanupCandidate::dataSection() const {
  return classify(kind, contextPath);
}

bool AICleanupCandidate::canSelect() const {
  if (state != AICandidateState::ready || resources.empty()) {
    return false;
  }
  switch (kind) {
    case AIDataKind::cache:
    case AIDataKind::oldVersion:
    case AIDataKind::conversation:
    case AIDataKind::model:
    case AIDataKind::leftover:
      return true;
    case AIDataKind::worktree:
    case AIDataKind::tool:
    case AIDataKind::database:
      return false;
  }
  // Reached only by a value outside the enumerators, which is refused; without a default case the
  // compiler can still warn about a kind missing above.
  return false;
}

}  // namespace corvane
