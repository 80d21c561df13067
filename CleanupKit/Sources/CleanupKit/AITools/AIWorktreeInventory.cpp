/*
 * Lists the folders below the agents' worktree roots and turns them into review-only candidates
 * with size, newest file time and git status. `scan` gathers the roots, the home's two before the
 * project ones, and passes the folders found there to a single `Search`, which identifies,
 * measures, captures and inspects each in that order. One `AIInventoryMetadata` context runs
 * through the listings and captures, so limits and recorded issues belong to the scan as a whole,
 * not to one worktree.
 */
#include <algorithm>
#include <limits>
#include <set>
#include <unordered_set>

#include <sys/stat.h>

#include <CleanupKit/AITools/AIInventoryMetadata.hpp>
#include <CleanupKit/AITools/AIWorktreeInventory.hpp>
#include <CleanupKit/AITools/Detail/AIWorktreeGit.hpp>
#include <CleanupKit/Detail/KeyedSort.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AIWorktreeInventory {
namespace {

using Detail::GitStatus;
using Detail::IsolatedGit;

constexpr AIInventoryScanLimits limits{12'000, 8'000, 5.0};
// Counts the project roots looked at, not those accepted: of 20 roots whose first 16 fail the git
// check, none is searched.
constexpr std::size_t projectRootLimit = 16;
constexpr std::size_t candidateLimit = 32;

struct Root {
  AITool tool;
  std::string folder;
};

struct Footprint {
  std::uint64_t bytes = 0;
  std::int64_t files = 0;
  std::optional<Clock::WallTime> latest;
};

bool isHidden(std::string_view path) {
  return Path::lastComponent(path).starts_with('.');
}

// Each distinct regular file below `folder` once, by its captured identity; links, sockets and
// other special entries are neither followed nor counted.
Footprint footprint(const std::string& folder, AIInventoryMetadata& context) {
  Footprint measured;
  std::vector<std::string> stack = {folder};
  std::unordered_set<std::string> seen;
  while (!context.stopped() && !stack.empty()) {
    const std::string current = std::move(stack.back());
    stack.pop_back();
    for (std::string& child : context.children(current)) {
      if (context.isDirectory(child)) {
        stack.push_back(std::move(child));
      } else if (std::optional<AIResource> file = context.resource(child);
                 file && seen.insert(file->identity).second) {
        // Stops at the largest value instead of wrapping; subtracting first keeps the test itself
        // from overflowing. Were the maximum 100, 90 bytes and a file of 20 would give 90 > 80 and
        // so 100.
        measured.bytes = measured.bytes > std::numeric_limits<std::uint64_t>::max() - file->bytes
                             ? std::numeric_limits<std::uint64_t>::max()
                             : measured.bytes + file->bytes;
        ++measured.files;
        // `distantPast` counts as no time at all, so a folder of such files keeps `latest` empty.
        if (file->modifiedAt != CleanupReusePolicy::distantPast) {
          measured.latest =
              std::max(measured.latest.value_or(CleanupReusePolicy::distantPast), file->modifiedAt);
        }
      }
      if (context.stopped()) {
        break;
      }
    }
  }
  return measured;
}

bool holdsGitEntry(const std::string& folder) {
  // A linked worktree has a ".git" file that points to its repository, a full checkout a ".git"
  // folder; both count.
  const auto entry = UninstallFileBoundary::snapshot(folder + "/.git");
  return entry && (entry->item.kind == S_IFREG || entry->item.kind == S_IFDIR);
}

// The worktrees a child of a root stands for: itself when it holds ".git", else its visible
// subfolders, else itself.
std::vector<std::string> worktreesOf(const std::string& child, AIInventoryMetadata& context) {
  if (holdsGitEntry(child)) {
    return {child};
  }
  std::vector<std::string> worktrees;
  for (std::string& grandchild : context.children(child)) {
    if (context.isDirectory(grandchild) && !isHidden(grandchild)) {
      worktrees.push_back(std::move(grandchild));
    }
  }
  if (worktrees.empty()) {
    worktrees.push_back(child);
  }
  return worktrees;
}

// The issues are those of the whole scan so far and nothing here clears them, so one met in an
// earlier worktree also marks the sizes of later ones as incomplete.
bool sizeIncomplete(const AIInventoryMetadata& context) {
  const std::set<std::string>& issues = context.issues();
  return std::any_of(issues.begin(), issues.end(), [](const std::string& issue) {
    return issue == AIInventoryMetadata::partialIssue ||
           issue == AIInventoryMetadata::cancelledIssue ||
           issue == AIInventoryMetadata::inaccessibleIssue;
  });
}

// The first matching reason wins: an incomplete size hides the git result, and changes hide
// ignored files. With 0 tracked, 2 untracked and 5 ignored the answer is "worktree_has_changes".
std::string reasonFor(bool sizeComplete, const std::optional<GitStatus>& status) {
  if (!sizeComplete) {
    return "worktree_partial";
  }
  if (!status) {
    return "worktree_status_unknown";
  }
  if (status->tracked > 0 || status->untracked > 0) {
    return "worktree_has_changes";
  }
  return status->ignored > 0 ? "worktree_has_ignored" : "worktree_read_only";
}

AICleanupCandidate candidate(const Root& root, const std::string& worktree, AIResource resource,
                             const Footprint& measured, const std::optional<GitStatus>& status,
                             const AIInventoryMetadata& context) {
  // Writes "unknown" instead of "0" when git gave no status, so that a failed reading is not taken
  // for a worktree without changes.
  const auto count = [&](std::int64_t GitStatus::*field) {
    return status ? std::to_string((*status).*field) : std::string("unknown");
  };
  const bool sizeComplete = !sizeIncomplete(context);
  AICleanupCandidate::Parameters parameters;
  parameters.id = std::string(rawValue(root.tool)) + ":worktree:" + worktree;
  parameters.tool = root.tool;
  parameters.kind = AIDataKind::worktree;
  parameters.title = Path::lastComponent(worktree);
  parameters.resources = {std::move(resource)};
  parameters.state = AICandidateState::reviewOnly;
  parameters.reason = reasonFor(sizeComplete, status);
  parameters.lastActivity = measured.latest;
  parameters.metadata = {{"producer", "worktree_inventory_v1"},
                         {"activityEvidence", "file_mtime"},
                         {"sizeBasis", "allocated_not_exclusive"},
                         {"fileCount", std::to_string(measured.files)},
                         {"gitStatus", status ? "known" : "unknown"},
                         {"trackedChanges", count(&GitStatus::tracked)},
                         {"untrackedFiles", count(&GitStatus::untracked)},
                         {"ignoredFiles", count(&GitStatus::ignored)},
                         {"sizeComplete", sizeComplete ? "true" : "false"}};
  parameters.contextPath = worktree;
  return AICleanupCandidate::make(std::move(parameters));
}

// Holds the state of one scan across all roots: the folders already seen and the candidates so
// far. The context and git are borrowed and must outlive it.
class Search {
 public:
  Search(AIInventoryMetadata& context, const IsolatedGit& git) : context_(context), git_(git) {}

  // Runs the worktree steps for `worktree`; false ends the whole search.
  bool visit(const Root& root, const std::string& worktree) {
    if (context_.stopped()) {
      return false;
    }
    // Exactly 32 worktrees raise no issue; one more visit records the partial issue and ends the
    // search, even if that path would have turned out to be a duplicate or no folder.
    if (candidates_.size() >= candidateLimit) {
      context_.record(AIInventoryMetadata::partialIssue);
      return false;
    }
    const auto snapshot = UninstallFileBoundary::snapshot(worktree);
    if (!snapshot || snapshot->item.kind != S_IFDIR) {
      return true;
    }
    // The full 64-bit device, so two file systems never share a key.
    const std::string key =
        std::to_string(snapshot->item.device) + ":" + std::to_string(snapshot->item.inode);
    // Two roots can lead to one folder; the first visit wins, so the candidate keeps the tool and
    // path of the earlier root.
    if (!seen_.insert(key).second) {
      return true;
    }
    const Footprint measured = footprint(worktree, context_);
    auto resource = AIResource::capture(worktree, measured.bytes);
    // The first snapshot was taken before the measuring, which can be long. If the captured item
    // differs from it, the size may belong to another state of the folder, so the folder is
    // dropped and the search goes on.
    if (!resource || resource->boundary.item != snapshot->item) {
      context_.record(AIInventoryMetadata::inaccessibleIssue);
      return true;
    }
    std::optional<GitStatus> status;
    // After a stop no further git process is started, but the folder is still listed with what was
    // measured.
    if (holdsGitEntry(worktree) && !context_.stopped()) {
      status = git_.inspectGit(worktree);
    }
    candidates_.push_back(
        candidate(root, worktree, std::move(resource).value(), measured, status, context_));
    return true;
  }

  [[nodiscard]] std::vector<AICleanupCandidate> take() { return std::move(candidates_); }

 private:
  AIInventoryMetadata& context_;
  const IsolatedGit& git_;
  std::unordered_set<std::string> seen_;
  std::vector<AICleanupCandidate> candidates_;
};

std::vector<std::string> reportedIssues(const std::set<std::string>& issues) {
  std::vector<std::string> reported;
  for (std::string issue : issues) {
    std::size_t at = 0;
    // 13 and 9 are the lengths of "conversation_" and "worktree_"; the search resumes behind the
    // inserted text, so "conversation_scan_partial" becomes "worktree_scan_partial".
    while ((at = issue.find("conversation_", at)) != std::string::npos) {
      issue.replace(at, 13, "worktree_");
      at += 9;
    }
    reported.push_back(std::move(issue));
  }
  // Renaming can break the order of the set: "conversation_b" comes before "d", but "worktree_b"
  // after it.
  std::sort(reported.begin(), reported.end());
  return reported;
}

}  // namespace

AICleanupInventory scan(std::string_view home, Clock::WallTime now,
                        const std::vector<std::string>& verifiedProjectRoots,
                        const CancellationPoll& isCancelled, const AIInventorySettings& settings) {
  AIInventoryMetadata context(home, limits, isCancelled, settings.clock);
  if (!context.validHome()) {
    return AICleanupInventory{{}, {"worktree_scan_inaccessible"}, now};
  }
  const IsolatedGit git{settings.gitPath, std::string(home), isCancelled};
  std::vector<Root> roots = {
      {AITool::codex, Path::appendingComponent(context.home(), ".codex/worktrees")},
      {AITool::claude, Path::appendingComponent(context.home(), ".claude/worktrees")}};
  const std::size_t examined = std::min(verifiedProjectRoots.size(), projectRootLimit);
  for (std::size_t index = 0; index < examined && !context.stopped(); ++index) {
    const std::string& projectRoot = verifiedProjectRoots[index];
    // The folder test comes first because it spares starting git for a missing root; a subfolder
    // of a repository fails the second.
    if (context.isDirectory(projectRoot) && git.isTopLevel(projectRoot)) {
      roots.push_back({AITool::claude, projectRoot + "/.claude/worktrees"});
    }
  }

  Search search(context, git);
  const auto searchRoots = [&] {
    for (const Root& root : roots) {
      for (const std::string& child : context.children(root.folder)) {
        if (!context.isDirectory(child) || isHidden(child)) {
          continue;
        }
        for (const std::string& worktree : worktreesOf(child, context)) {
          if (!search.visit(root, worktree)) {
            return;
          }
        }
      }
    }
  };
  searchRoots();
  // The composed form gives one key to a path in different Unicode spellings, and the result no
  // longer depends on the order of the listings; equal keys keep the search order.
  std::vector<AICleanupCandidate> candidates = corvane::Detail::stableSortedByKey(
      search.take(),
      [](const AICleanupCandidate& found) { return Text::canonicallyComposed(found.contextPath); });
  return AICleanupInventory{std::move(candidates), reportedIssues(context.issues()), now};
}

}  // namespace corvane::AIWorktreeInventory
