// Grouping the candidates for the preview, and the command-line tools that belong to AI tools.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include <CleanupKit/AITools/AICleanupSelection.hpp>
#include <CleanupKit/AITools/AIResourceTotals.hpp>

#include "Services/AI/AIToolCleanupService.hpp"

namespace corvane {
namespace {

// Turns the flat candidate list into the groups the preview shows, and matches command-line tools
// to AI tools by keyword. owner() searches a tool's names for the keywords in the table, and
// toolCandidates() turns each match into a review-only candidate. rebuildGroups() sorts the
// candidates into buckets by section and kind, works out what is visible and how large it is, and
// then trims the selection to what is still eligible. It reads candidates_, ages_ and scanDate_,
// so it has to run again after a change to one of them that the preview should show.
struct OwnerRow {
  AITool tool;
  std::array<std::string_view, 2> keywords;
};

// Row order decides when several keywords occur: text holding both "claude" and "codex" gives
// codex. Keywords must be lower case, because owner() lowers the text it searches. An empty second
// keyword means the row has just one.
constexpr std::array<OwnerRow, 10> ownerRows{{
    {AITool::codex, {"codex", ""}},
    {AITool::claude, {"claude", ""}},
    {AITool::cursor, {"cursor", ""}},
    {AITool::copilot, {"copilot", ""}},
    {AITool::antigravity, {"antigravity", ""}},
    {AITool::opencode, {"opencode", ""}},
    {AITool::kimi, {"kimi", ""}},
    {AITool::gemini, {"gemini", ""}},
    {AITool::ollama, {"ollama", ""}},
    {AITool::lmstudio, {"lmstudio", "lm-studio"}},
}};

// Pools the resources and totals them in one call, so the figure is worked out over the whole list
// and not added up candidate by candidate.
std::uint64_t totalBytes(const std::vector<AICleanupCandidate>& candidates, bool selectableOnly) {
  std::vector<AIResource> resources;
  for (const AICleanupCandidate& candidate : candidates) {
    if (!selectableOnly || candidate.canSelect()) {
      resources.insert(resources.end(), candidate.resources.begin(), candidate.resources.end());
    }
  }
  return AIResourceTotals::bytes(resources);
}

// Largest first, equal sizes by id; each size computed once.
void sortLargestFirst(std::vector<AICleanupCandidate>& candidates) {
  std::vector<std::pair<std::uint64_t, std::size_t>> order;
  order.reserve(candidates.size());
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    order.emplace_back(candidates[index].bytes(), index);
  }
  // The comparison reads ids out of candidates, so sorting must finish before the loop below moves
  // the elements away. Sizes 5, 9, 9 with ids c, b, a come out as a, b, c.
  std::stable_sort(order.begin(), order.end(), [&](const auto& left, const auto& right) {
    if (left.first != right.first) {
      return left.first > right.first;
    }
    return candidates[left.second].id < candidates[right.second].id;
  });
  std::vector<AICleanupCandidate> sorted;
  sorted.reserve(candidates.size());
  for (const auto& entry : order) {
    sorted.push_back(std::move(candidates[entry.second]));
  }
  candidates = std::move(sorted);
}

}  // namespace

std::optional<AITool> AIToolCleanupService::owner(const CliTool& tool) {
  // The parts are joined with spaces, and no keyword contains one, so a match cannot run from one
  // name into the next.
  std::string text = tool.packageId + " " + tool.displayName + " ";
  for (std::size_t index = 0; index < tool.bins.size(); ++index) {
    text += (index == 0 ? "" : " ") + tool.bins[index];
  }
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char character) { return std::tolower(character); });
  for (const OwnerRow& row : ownerRows) {
    for (const std::string_view keyword : row.keywords) {
      // The empty check is needed because find("") succeeds at position 0, which would make the
      // first row match every tool.
      if (!keyword.empty() && text.find(keyword) != std::string::npos) {
        return row.tool;
      }
    }
  }
  return std::nullopt;
}

std::vector<AICleanupCandidate> AIToolCleanupService::toolCandidates(
    const std::vector<CliTool>& tools) {
  std::vector<AICleanupCandidate> candidates;
  for (const CliTool& tool : tools) {
    const std::optional<AITool> found = owner(tool);
    // A tool without program paths is skipped, which also keeps the front() call below valid.
    if (!found || tool.programPaths.empty()) {
      continue;
    }
    AICleanupCandidate candidate;
    candidate.id = "cli:" + tool.id;
    candidate.tool = *found;
    candidate.kind = AIDataKind::tool;
    candidate.title = tool.displayName;
    // Not ready, so probeActivity() passes over it. The sizes go into metadata as text and no
    // resources are added, so these bytes stay out of the group totals.
    candidate.state = AICandidateState::reviewOnly;
    candidate.reason = "tool_installed";
    candidate.metadata = {{"channel", std::string(rawValue(tool.channel))},
                          {"programBytes", std::to_string(tool.programBytes)},
                          {"dataBytes", std::to_string(tool.dataBytes())}};
    candidate.cliTool = tool;
    candidate.contextPath = tool.programPaths.front();
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

void AIToolCleanupService::rebuildGroups() {
  // Ages are measured from the scan's date once there is one. While stages are still merging,
  // scanDate_ may be empty and the current time stands in.
  const Clock::WallTime date = scanDate_.value_or(now());
  // Classified once per candidate, not once per section and kind.
  std::map<std::pair<AIDataSection, AIDataKind>, std::vector<const AICleanupCandidate*>> buckets;
  for (const AICleanupCandidate& candidate : candidates_) {
    // The buckets point into candidates_, so that vector must not grow or be reordered until the
    // groups are built.
    buckets[{classify(candidate.kind, candidate.contextPath), candidate.kind}].push_back(
        &candidate);
  }
  std::vector<AIToolCleanupGroup> groups;
  for (const AIDataSection section : allCases<AIDataSection>()) {
    for (const AIDataKind kind : allCases<AIDataKind>()) {
      const auto bucket = buckets.find({section, kind});
      if (bucket == buckets.end()) {
        continue;
      }
      // Conversations get one group for each tool that has any; other kinds get a single group
      // with no owner. Conversations from two tools therefore make two groups, while caches from
      // two tools in one section share one.
      std::vector<std::optional<AITool>> owners;
      if (kind == AIDataKind::conversation) {
        for (const AITool tool : allCases<AITool>()) {
          if (std::any_of(bucket->second.begin(), bucket->second.end(),
                          [tool](const auto* candidate) { return candidate->tool == tool; })) {
            owners.emplace_back(tool);
          }
        }
      } else {
        owners.emplace_back(std::nullopt);
      }
      for (const std::optional<AITool>& owner : owners) {
        AIToolCleanupGroup group;
        group.kind = kind;
        group.section = section;
        group.owner = owner;
        // Built from section and kind, plus the tool for an owned group, so groups split by tool
        // keep distinct ids.
        group.id = std::string(rawValue(section)) + ":" + std::string(rawValue(kind));
        if (owner) {
          group.id += ":" + std::string(rawValue(*owner));
        }
        for (const AICleanupCandidate* candidate : bucket->second) {
          if (!owner || candidate->tool == *owner) {
            group.all.push_back(*candidate);
          }
        }
        // The age filter shapes visible only; all keeps every candidate of the group, so
        // totalBytes still covers the hidden ones.
        group.visible = AICleanupSelection::visible(group.all, ages_, date);
        sortLargestFirst(group.visible);
        group.eligibleBytes = totalBytes(group.visible, true);
        // Every candidate shown and selectable: both totals count the same resources.
        const bool wholeGroupEligible =
            group.visible.size() == group.all.size() &&
            std::all_of(group.visible.begin(), group.visible.end(),
                        [](const AICleanupCandidate& candidate) { return candidate.canSelect(); });
        group.totalBytes = wholeGroupEligible ? group.eligibleBytes : totalBytes(group.all, false);
        groups.push_back(std::move(group));
      }
    }
  }
  assign(groups_, std::move(groups), Property::groups);
  // Collected again over all candidates instead of adding up the groups' figures, so the overall
  // total comes from one pooled list.
  std::vector<AIResource> eligible;
  std::int64_t eligibleCount = 0;
  std::set<std::string> kept;
  for (const AICleanupCandidate& candidate : candidates_) {
    if (!candidate.canSelect() || !AICleanupSelection::isVisible(candidate, ages_, date)) {
      continue;
    }
    ++eligibleCount;
    eligible.insert(eligible.end(), candidate.resources.begin(), candidate.resources.end());
    if (selectedIDs_.contains(candidate.id)) {
      kept.insert(candidate.id);
    }
  }
  assign(eligibleBytes_, AIResourceTotals::bytes(eligible), Property::eligibleBytes);
  // An id drops out when its candidate is gone, can no longer be selected, or is hidden by the age
  // setting.
  if (kept != selectedIDs_) {
    setSelectedIDs(std::move(kept));
  }
  // The selection holds only eligible ids now; holding all of them, it frees the eligible bytes.
  if (static_cast<std::int64_t>(selectedIDs_.size()) == eligibleCount) {
    assign(selectedCount_, eligibleCount, Property::selectedCount);
    assign(selectedBytes_, eligibleBytes_, Property::selectedBytes);
  } else {
    refreshSelection();
  }
}

}  // namespace corvane
