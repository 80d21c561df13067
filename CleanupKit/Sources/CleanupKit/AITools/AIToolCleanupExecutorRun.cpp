// Settling one candidate: the checks before the first move, then for each resource the guard,
// the inventory's proof, the revalidation, the tools' activity, the move and its verification;
// a failure puts a conversation or model back.
#include <algorithm>
#include <cerrno>
#include <limits>

#include <sys/stat.h>

#include <CleanupKit/AITools/AIResourceTotals.hpp>
#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/AITools/Detail/AIToolCleanupRun.hpp>

namespace corvane::AIToolCleanupExecutor::Detail {
namespace {

using Failure = UninstallFileBoundary::Failure;

// Kinds not listed here are refused in `earlyCode` as "unsupported_kind", before anything moves. A
// new kind also needs a case in both check methods, whose default answers false.
bool isMovable(AIDataKind kind) {
  return kind == AIDataKind::cache || kind == AIDataKind::oldVersion ||
         kind == AIDataKind::conversation || kind == AIDataKind::model;
}

// Decides in `fail` whether moved items are put back. A cache or old version keeps in the Trash
// what had already moved.
bool isAllOrNothing(AIDataKind kind) {
  return kind == AIDataKind::conversation || kind == AIDataKind::model;
}

// A model's own blobs move before its manifest: the model proof refuses a model whose manifest
// is gone, while it accepts its blobs among the moved paths.
std::vector<const AIResource*> movingOrder(const AICleanupCandidate& candidate) {
  std::vector<const AIResource*> order;
  for (const AIResource& resource : candidate.resources) {
    order.push_back(&resource);
  }
  if (candidate.kind == AIDataKind::model) {
    // The partition is stable, so the blobs keep their listed order: manifest, blob A, blob B
    // becomes blob A, blob B, manifest. The context path of a model is its manifest.
    std::stable_partition(order.begin(), order.end(), [&](const AIResource* resource) {
      return resource->path != candidate.contextPath;
    });
  }
  return order;
}

// Separates failures the user has to resolve by hand ("manual_required") from the rest, which
// `moveResource` reports as "move_failed".
bool needsManualStep(const Failure& failure) {
  return failure.code == "uninstall_manual_required" || failure.code == Failure::trashUnsafe ||
         failure.code == Failure::permissionDenied ||
         failure.code == Failure::operationNotPermitted || failure.code == Failure::readOnly ||
         failure.code == Failure::crossVolume;
}

// Only ENOENT counts as gone. Another error, such as a folder that may not be searched, proves
// nothing about the item, and a dangling link still counts as present because lstat does not
// follow it.
bool isGone(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// The item arrived in the Trash as the very item that was captured.
bool arrivedIntact(const AIResource& resource, const std::string& destination) {
  if (!isGone(resource.path)) {
    return false;
  }
  const auto arrived = UninstallFileBoundary::snapshot(destination);
  return arrived && arrived->item == resource.boundary.item;
}

// Compares against the room left before adding, because the sum itself could wrap. With a total 10
// below the maximum, adding 11 gives the maximum, and adding 10 reaches it exactly.
std::uint64_t saturatingSum(std::uint64_t total, std::uint64_t bytes) {
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  return bytes > largest - total ? largest : total + bytes;
}

}  // namespace

// `folders_` is computed from `home_`, not from the moved-from parameter, so `home_` must stay
// declared before `folders_` in the class.
Run::Run(const Execution& execution, std::string home)
    : execution_(execution),
      home_(std::move(home)),
      folders_(execution.context.userFolders(home_)) {}

// Compares with what earlier candidates of this run left in the Trash, as recorded by `account`.
// The identity test comes first and catches the same file listed under a different path.
bool Run::overlapsTrash(const AIResource& resource) const {
  if (identitiesInTrash_.contains(resource.identity)) {
    return true;
  }
  // One at its path or above it.
  std::string_view folder = resource.path;
  // Cuts one component per pass: for /a/b/c it looks up /a/b/c, /a/b and /a, then ends on the
  // empty view.
  while (!folder.empty()) {
    if (pathsInTrash_.contains(folder)) {
      return true;
    }
    folder = folder.substr(0, std::min(folder.rfind('/'), folder.size()));
  }
  // One below it.
  const std::string below = resource.path + "/";
  // In the sorted set, paths sharing a prefix lie together from its lower bound on, so looking at
  // one entry is enough. The trailing slash keeps /a/bc from counting as lying below /a/b.
  const auto next = pathsInTrash_.lower_bound(below);
  return next != pathsInTrash_.end() && next->starts_with(below);
}

// The tests overwrite one another instead of returning, so the last one that applies wins: a
// cancelled run with overlapping resources reports "invalid_catalog", not "cancelled".
std::optional<std::string> Run::earlyCode(const AICleanupCandidate& candidate) const {
  std::optional<std::string> code;
  if (isCancelled()) {
    code = "cancelled";
  }
  if (candidate.resources.empty() || !isMovable(candidate.kind)) {
    code = "unsupported_kind";
  }
  // What this run left in the Trash never overlaps, so only the candidate's own resources need
  // comparing among themselves, and each of them with that.
  if (AIResourceTotals::unique(candidate.resources).size() < candidate.resources.size() ||
      std::any_of(candidate.resources.begin(), candidate.resources.end(),
                  [this](const AIResource& resource) { return overlapsTrash(resource); })) {
    code = "invalid_catalog";
  }
  return code;
}

// A proof supplied with the execution takes precedence. Otherwise the run's own proof object
// answers, and the same object serves every conversation of the run.
bool Run::conversationHolds(const AICleanupCandidate& candidate,
                            const std::set<std::string>& moved) {
  return execution_.conversationProof ? execution_.conversationProof(candidate, home_, moved)
                                      : conversationProof_.validate(candidate, home_, moved);
}

// Judges the candidate as a whole while none of its resources has moved. A refusal here becomes
// "invalid_catalog", whereas the same proof failing later, in `checkBeforeMove`, becomes
// "changed".
bool Run::checkBeforeFirstMove(const AICleanupCandidate& candidate) {
  switch (candidate.kind) {
    case AIDataKind::cache:
    case AIDataKind::oldVersion:
      return AIToolCleanupScanner::validate(candidate, folders_,
                                            cancellationPoll(execution_.cancellation));
    case AIDataKind::model:
      return execution_.modelProof(candidate, home_, modelPathsMoved_);
    case AIDataKind::conversation:
      return conversationHolds(candidate, {});
    default:
      return false;
  }
}

bool Run::checkBeforeMove(const AICleanupCandidate& candidate, const std::set<std::string>& moved) {
  switch (candidate.kind) {
    case AIDataKind::cache:
    case AIDataKind::oldVersion:
      // The scanner is asked about the full candidate, so for these kinds the check holds only
      // while none of its resources has moved.
      return moved.empty() && AIToolCleanupScanner::validate(
                                  candidate, folders_, cancellationPoll(execution_.cancellation));
    case AIDataKind::model: {
      // The proof must know the blobs of earlier models and those just moved for this one. The
      // union is a copy, so paths of a model that later fails never enter `modelPathsMoved_`.
      std::set<std::string> gone = modelPathsMoved_;
      gone.insert(moved.begin(), moved.end());
      return execution_.modelProof(candidate, home_, gone);
    }
    case AIDataKind::conversation:
      return conversationHolds(candidate, moved);
    default:
      return false;
  }
}

// Asks about the candidate's tool and every other tool the path affects. A tool in use outranks
// one whose state is unknown, whatever order they are probed in; an empty answer means neither was
// found.
std::optional<std::string> Run::activityCode(const AICleanupCandidate& candidate,
                                             const AIResource& resource) const {
  std::set<AITool> tools = {candidate.tool};
  for (const AITool tool : AIToolCleanupGuard::affectedTools(resource.path, folders_)) {
    tools.insert(tool);
  }
  // A running model runtime does not hold back removing its own models.
  if (candidate.kind == AIDataKind::model && tools == std::set<AITool>{AITool::ollama}) {
    return std::nullopt;
  }
  bool unknown = false;
  bool inUse = false;
  for (const AITool tool : tools) {
    const AIToolCleanupActivity activity = execution_.cleanupGuard.state(tool);
    inUse = inUse || activity == AIToolCleanupActivity::inUse;
    unknown = unknown || activity == AIToolCleanupActivity::unknown;
  }
  if (inUse) {
    return "in_use";
  }
  return unknown ? std::optional<std::string>("probe_unknown") : std::nullopt;
}

// Returns the error code, or nothing on success. `moved` and `items` belong to `settle` and grow
// with each move, so the next call and a rollback both see what has happened so far.
std::optional<std::string> Run::moveResource(const AICleanupCandidate& candidate,
                                             const AIResource& resource,
                                             std::set<std::string>& moved,
                                             std::vector<Moved>& items) {
  if (isCancelled()) {
    return "cancelled";
  }
  std::vector<AIResource> remaining;
  for (const AIResource& other : candidate.resources) {
    if (!moved.contains(other.path)) {
      remaining.push_back(other);
    }
  }
  // The guard judges a candidate rebuilt from the resources not yet moved, while the proofs below
  // get the original candidate together with the set of moved paths.
  const AICleanupCandidate rest = AICleanupCandidate::make({
      .id = std::nullopt,
      .tool = candidate.tool,
      .kind = candidate.kind,
      .title = candidate.title,
      .resources = std::move(remaining),
      .state = AICandidateState::ready,
      .reason = candidate.reason,
      .lastActivity = candidate.lastActivity,
      .metadata = candidate.metadata,
      .cliTool = std::nullopt,
      .contextPath = candidate.contextPath,
  });
  if (std::optional<std::string> blocked = execution_.cleanupGuard.blockingReason(rest, home_)) {
    return blocked;
  }
  if (!checkBeforeMove(candidate, moved) || !resourceStillMatches(resource)) {
    return "changed";
  }
  if (std::optional<std::string> busy = activityCode(candidate, resource)) {
    return busy;
  }
  UninstallFileBoundary::Outcome<std::string> destination = execution_.recycle(resource);
  if (!destination) {
    return needsManualStep(destination.error()) ? "manual_required" : "move_failed";
  }
  // Recorded before the arrival is verified, so that an item which arrives altered is still among
  // those that `fail` tries to put back.
  items.push_back(Moved{resource, *destination});
  moved.insert(resource.path);
  touchedPaths_.push_back(resource.path);
  if (!arrivedIntact(resource, *destination)) {
    return "changed";
  }
  return std::nullopt;
}

void Run::settle(const AICleanupCandidate& candidate) {
  std::set<std::string> moved;
  std::vector<Moved> items;
  if (std::optional<std::string> code = earlyCode(candidate)) {
    fail(candidate, *code, moved, items);
    return;
  }
  if (!checkBeforeFirstMove(candidate)) {
    fail(candidate, "invalid_catalog", moved, items);
    return;
  }
  for (const AIResource* resource : movingOrder(candidate)) {
    if (std::optional<std::string> code = moveResource(candidate, *resource, moved, items)) {
      // `fail` has to run before `account`: it reduces the items of a conversation or model to
      // those that could not be put back, and only these may be counted as trashed.
      fail(candidate, *code, moved, items);
      account(items);
      return;
    }
  }
  ++result_.cleanedCount;
  // Filled only once the whole model has moved; the proofs of later models in this run then treat
  // these paths as already gone.
  if (candidate.kind == AIDataKind::model) {
    for (const AIResource& resource : candidate.resources) {
      modelPathsMoved_.insert(resource.path);
    }
  }
  account(items);
}

void Run::fail(const AICleanupCandidate& candidate, const std::string& code,
               const std::set<std::string>& moved, std::vector<Moved>& items) {
  result_.errors.push_back(code + ":" + candidate.contextPath);
  for (const AIResource& resource : candidate.resources) {
    // Lists what never moved: if A moved and B failed out of A, B and C, then B and C are listed
    // here.
    if (!moved.contains(resource.path)) {
      result_.failedPaths.push_back(resource.path);
    }
  }
  if (!isAllOrNothing(candidate.kind)) {
    return;
  }
  std::vector<Moved> stranded;
  // Undoes the newest move first. Inserting each stranded item at the front restores the order of
  // moving: if A, B and C moved and only C goes back, the items left are A, B.
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (restore(*item)) {
      continue;
    }
    result_.failedPaths.push_back(item->resource.path);
    result_.errors.push_back("rollback_failed:" + item->resource.path + " \u2192 " +
                             item->destination);
    stranded.insert(stranded.begin(), *item);
  }
  items = std::move(stranded);
}

// Expects only items that remain in the Trash. Besides the totals it feeds the two sets that
// `overlapsTrash` checks for the candidates that follow.
void Run::account(const std::vector<Moved>& items) {
  for (const Moved& item : items) {
    pathsInTrash_.insert(item.resource.path);
    identitiesInTrash_.insert(item.resource.identity);
    result_.trashedPaths.push_back(item.resource.path);
    result_.succeededPaths.push_back(item.resource.path);
    result_.movedToTrashBytes = saturatingSum(result_.movedToTrashBytes, item.resource.bytes);
  }
}

}  // namespace corvane::AIToolCleanupExecutor::Detail
