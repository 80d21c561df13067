#include <CleanupKit/AITools/AICleanupCandidate.hpp>

namespace corvane {

AICleanupCandidate AICleanupCandidate::make(Parameters parameters) {
  AICleanupCandidate candidate;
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

}  // namespace corvane
