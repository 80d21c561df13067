/*
 * Turns one folder's children into a tree of sized, coloured entries. The builder works level by
 * level: it keeps the largest candidates as entries, opens folders among them by building the next
 * level, and sums up what is left in synthetic entries. Before a folder is opened, a run of nearly
 * equal-sized nested folders is merged into it. The top level is built on several threads with
 * separate hue counters, and the hues are then corrected in order, so the result matches a
 * sequential build. The snapshot is read from those threads at once and must not change meanwhile.
 */
#include "Views/DiskMap/DiskMapPresentation.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "Views/DiskMap/Detail/DiskMapNames.hpp"

namespace corvane {

namespace {

using NodeList = std::vector<const DiskUsageNode*>;

// The most entries a level may show, and the share of the level's denominator a candidate needs to
// be shown. Both must hold.
struct DepthLimits {
  std::size_t visible;
  double smallestShare;
};

// Deeper levels show fewer entries and ask for a larger share. Depths above 3 would use the last
// row, though folders are opened only down to depth 2, so 3 is the deepest level built.
DepthLimits limits(int depth) {
  static constexpr std::array<DepthLimits, 4> table = {
      {{56, 0.0022}, {32, 0.0045}, {20, 0.009}, {14, 0.016}}};
  return table[static_cast<std::size_t>(std::min(depth, 3))];
}

constexpr std::size_t previewItems = 11;
// Colour families of real entries; `DiskMapEntry::neutralHue` follows them.
constexpr int hueCount = 9;
// Threads, the calling one included, that build the top level's entries.
constexpr std::size_t topLevelThreads = 4;

// The path breaks ties, so folders of equal size come out in the same order on each run even with
// an unstable sort.
bool largerFirst(const DiskUsageNode* a, const DiskUsageNode* b) {
  if (a->allocatedBytes != b->allocatedBytes) {
    return a->allocatedBytes > b->allocatedBytes;
  }
  return a->path < b->path;
}

// Entries keep the node's figures but not its child list.
DiskUsageNode withoutChildList(const DiskUsageNode& node) {
  // Fields are copied by name to avoid copying the list first, so a field added to the node
  // reaches the entries only when it is added here too.
  DiskUsageNode copy;
  copy.path = node.path;
  copy.isDirectory = node.isDirectory;
  copy.isSymbolicLink = node.isSymbolicLink;
  copy.isHardLinkDuplicate = node.isHardLinkDuplicate;
  copy.allocatedBytes = node.allocatedBytes;
  copy.logicalBytes = node.logicalBytes;
  copy.hardLinkBytesCountedElsewhere = node.hardLinkBytesCountedElsewhere;
  copy.issues = node.issues;
  copy.hasOmittedSmallChildren = node.hasOmittedSmallChildren;
  return copy;
}

// Compares against the room left above `a` before adding, since the sum itself would wrap around
// to a small number.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// A folder after merging. When nothing was merged, `targetNode` is null, there is no title, and
// the path and children are the folder's own.
struct CollapsedChain {
  const DiskUsageNode* targetNode = nullptr;
  std::optional<std::string> displayTitle;
  std::string effectivePath;
  bool effectiveHasOmittedSmall = false;
  NodeList positiveChildren;
};

// The input of one level. Candidates are expected largest first, because the visible ones are
// taken as a prefix. `outerBytes` is the container's own total and may differ from the candidates'
// sum; `containerID` stays the opened folder's path even when `containerPath` points to a merged
// folder below it.
struct Level {
  std::string containerID;
  std::string containerPath;
  std::uint64_t outerBytes = 0;
  bool hasOmittedSmall = false;
  NodeList candidates;
  std::uint64_t unaccountedBytes = 0;
  int depth = 0;
  std::optional<int> inheritedHue;
  bool assignDistinctChildHues = false;
  std::optional<std::string> parentContext;
};

// One build: the hue counter is shared by every level.
class Builder {
 public:
  explicit Builder(const DiskUsageSnapshot& snapshot) : snapshot_(snapshot) {}

  std::vector<DiskMapEntry> buildLevel(const Level& level);

 private:
  [[nodiscard]] std::vector<DiskMapEntry> topLevelEntries(const Level& level, std::size_t visible,
                                                          double denominator);
  [[nodiscard]] NodeList positiveChildren(const std::string& path) const;
  [[nodiscard]] CollapsedChain resolveContainerChain(const DiskUsageNode& node) const;
  [[nodiscard]] std::vector<DiskTreemapItem> preview(const DiskUsageNode& node) const;
  DiskMapEntry visibleEntry(const Level& level, const DiskUsageNode& node, double denominator);

  // Held by reference, so the snapshot has to outlive the builder.
  const DiskUsageSnapshot& snapshot_;
  int hueCounter_ = 0;
};

// Looks the folder up in the snapshot and returns its non-empty children, largest first. An
// unknown path gives an empty list, and a child path without a node is skipped.
NodeList Builder::positiveChildren(const std::string& path) const {
  NodeList positive;
  const DiskUsageNode* found = snapshot_.nodes.find(path);
  if (found == nullptr) {
    return positive;
  }
  positive.reserve(found->children.size());
  for (const std::string& childPath : found->children) {
    const DiskUsageNode* child = snapshot_.nodes.find(childPath);
    if (child != nullptr && child->allocatedBytes != 0) {
      positive.push_back(child);
    }
  }
  std::sort(positive.begin(), positive.end(), largerFirst);
  return positive;
}

// Walks down through the largest child while it holds at least 95% of its parent. For example, a
// folder of 1000 bytes with children of 970 and 20 bytes is merged with the first, if that one has
// non-empty children. The child of 20 bytes then joins those children, so no bytes disappear from
// the map.
CollapsedChain Builder::resolveContainerChain(const DiskUsageNode& node) const {
  NodeList positive = positiveChildren(node.path);
  if (positive.empty() || DiskMapNames::isAtomicOverviewDirectory(node.path)) {
    return {nullptr, std::nullopt, node.path, node.hasOmittedSmallChildren, std::move(positive)};
  }
  std::string titles = DiskMapNames::title(node.path);
  const DiskUsageNode* current = &node;
  const DiskUsageNode* target = nullptr;
  NodeList currentPositive = std::move(positive);
  NodeList siblings;
  // Two steps at most, so a merged title has no more than three parts.
  for (int step = 0; step < 2; ++step) {
    const DiskUsageNode* first = currentPositive.front();
    // The zero test matters because 95% of nothing is zero, a threshold that any child would
    // reach.
    if (!first->isDirectory || first->isSymbolicLink ||
        DiskMapNames::isAtomicOverviewDirectory(first->path) || current->allocatedBytes == 0 ||
        static_cast<double>(first->allocatedBytes) <
            0.95 * static_cast<double>(current->allocatedBytes)) {
      break;
    }
    NodeList firstPositive = positiveChildren(first->path);
    // A folder with nothing to show is not entered, so the merged container still has children to
    // draw.
    if (firstPositive.empty()) {
      break;
    }
    // The siblings passed over at this step are kept, to be shown beside the children of the
    // folder the walk ends on.
    siblings.insert(siblings.end(), currentPositive.begin() + 1, currentPositive.end());
    titles += " / " + DiskMapNames::title(first->path);
    target = first;
    current = first;
    currentPositive = std::move(firstPositive);
  }
  if (target == nullptr) {
    return {nullptr, std::nullopt, node.path, node.hasOmittedSmallChildren,
            std::move(currentPositive)};
  }
  currentPositive.insert(currentPositive.end(), siblings.begin(), siblings.end());
  // Appending the siblings broke the size order that the next level relies on when it takes its
  // visible prefix.
  std::stable_sort(currentPositive.begin(), currentPositive.end(), largerFirst);
  return {target, std::move(titles), target->path,
          node.hasOmittedSmallChildren || target->hasOmittedSmallChildren,
          std::move(currentPositive)};
}

// Returns at most 12 items: the 11 largest children and one sum of the others. With 14 children,
// the last item covers 3 of them.
std::vector<DiskTreemapItem> Builder::preview(const DiskUsageNode& node) const {
  const NodeList children = positiveChildren(node.path);
  std::vector<DiskTreemapItem> items;
  items.reserve(std::min(children.size(), previewItems + 1));
  double remainder = 0;
  for (std::size_t index = 0; index < children.size(); ++index) {
    if (index < previewItems) {
      items.push_back(
          {children[index]->path, static_cast<double>(children[index]->allocatedBytes)});
    } else {
      remainder += static_cast<double>(children[index]->allocatedBytes);
    }
  }
  if (children.size() > previewItems && remainder > 0) {
    items.push_back({std::string(DiskMapEntry::remainderID), remainder});
  }
  return items;
}

DiskMapEntry Builder::visibleEntry(const Level& level, const DiskUsageNode& node,
                                   double denominator) {
  const bool opened = level.depth <= 2 && node.isDirectory && !node.isSymbolicLink &&
                      !DiskMapNames::isAtomicOverviewDirectory(node.path);
  const double bytes = static_cast<double>(node.allocatedBytes);
  // A top-level entry with at least 36% of the denominator is dominant, for example 400 of 1000
  // bytes. Its children then take hues of their own, as one family would otherwise cover much of
  // the map.
  const bool dominant = level.depth == 0 && denominator > 0 && bytes / denominator >= 0.36;
  int hue = 0;
  // The hue is taken before the children are built, so the counter runs parent first. An entry
  // that inherits its hue leaves the counter alone.
  if (level.assignDistinctChildHues || !level.inheritedHue) {
    hue = hueCounter_ % hueCount;
    ++hueCounter_;
  } else {
    hue = *level.inheritedHue;
  }

  DiskMapEntry entry;
  entry.id = node.path;
  entry.node = withoutChildList(node);
  entry.containerPath = level.containerPath;
  entry.parentContext = level.parentContext;
  entry.weight = bytes;
  entry.isPartial = node.hasTruncatedWalk();
  entry.hueIndex = hue;
  entry.depth = level.depth;
  bool hasTarget = false;
  if (opened) {
    CollapsedChain chain = resolveContainerChain(node);
    const std::string title = chain.displayTitle.value_or(DiskMapNames::title(node.path));
    std::string childContext = level.parentContext ? *level.parentContext + " › " + title : title;
    hasTarget = chain.targetNode != nullptr;
    if (!chain.positiveChildren.empty()) {
      entry.childrenEntries =
          buildLevel({.containerID = node.path,
                      .containerPath = chain.effectivePath,
                      .outerBytes = node.allocatedBytes,
                      .hasOmittedSmall = chain.effectiveHasOmittedSmall,
                      .candidates = std::move(chain.positiveChildren),
                      .unaccountedBytes = 0,
                      .depth = level.depth + 1,
                      .inheritedHue = hue,
                      .assignDistinctChildHues = dominant || (level.depth == 0 && hasTarget),
                      .parentContext = std::move(childContext)});
    }
    if (chain.targetNode != nullptr) {
      entry.collapsedTargetNode = withoutChildList(*chain.targetNode);
    }
    entry.displayTitle = std::move(chain.displayTitle);
  }
  // Covers folders that stay closed: those at the deepest level, symbolic links marked as
  // directories and the ones treated as atomic.
  if (entry.childrenEntries.empty() && node.isDirectory) {
    entry.preview = preview(node);
  }
  // True under the same condition that gives the children distinct hues, so the frame does not
  // compete with their colours.
  entry.usesNeutralWrapperFrame =
      level.depth == 0 && !entry.childrenEntries.empty() && (dominant || hasTarget);
  return entry;
}

// Moves every real hue of the entry and its nested entries `steps` families on.
void turnHues(DiskMapEntry& entry, int steps) {
  if (entry.hueIndex != DiskMapEntry::neutralHue) {
    entry.hueIndex = (entry.hueIndex + steps) % hueCount;
  }
  for (DiskMapEntry& child : entry.childrenEntries) {
    turnHues(child, steps);
  }
}

// The top level's entries depend on one another only through the hue counter, whose steps inside
// an entry follow from the tree alone. So each is built by a builder of its own from zero, on a
// few threads when several are folders, and its hues are turned on by the steps the entries
// before it took.
std::vector<DiskMapEntry> Builder::topLevelEntries(const Level& level, std::size_t visible,
                                                   double denominator) {
  struct Built {
    DiskMapEntry entry;
    int hueSteps = 0;
    std::exception_ptr failure;
  };
  std::vector<Built> built(visible);
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    // The atomic counter hands each index to one thread, which writes only that slot of `built`,
    // so the slots need no lock.
    for (std::size_t index = next++; index < visible; index = next++) {
      try {
        Builder own(snapshot_);
        built[index].entry = own.visibleEntry(level, *level.candidates[index], denominator);
        built[index].hueSteps = own.hueCounter_;
      } catch (...) {
        // An exception leaving a thread's function would end the process, so it is stored and
        // thrown again later on the calling thread.
        built[index].failure = std::current_exception();
      }
    }
  };
  const auto folders = static_cast<std::size_t>(
      std::count_if(level.candidates.begin(), level.candidates.begin() + visible,
                    [](const DiskUsageNode* node) { return node->isDirectory; }));
  // The calling thread counts as one, so helpers start at 1. With no folders, or when the hardware
  // count is unknown and reported as 0, no helper starts and the calling thread builds everything.
  const std::size_t threads =
      std::min({topLevelThreads, folders, std::size_t{std::thread::hardware_concurrency()}});
  {
    // The helpers are joined when this block ends, so the slots are complete before they are read
    // below.
    std::vector<std::jthread> helpers;
    try {
      for (std::size_t helper = 1; helper < threads; ++helper) {
        helpers.emplace_back(work);
      }
    } catch (const std::system_error&) {
      // The threads already started and this one do the work.
    }
    work();
  }

  std::vector<DiskMapEntry> entries;
  // Room for the grouping and metadata entries, and for the unaccounted entry the caller may
  // append.
  entries.reserve(visible + 3);
  for (Built& one : built) {
    if (one.failure) {
      std::rethrow_exception(one.failure);
    }
    // The entry was coloured as if it came first. If the entries before it took 11 steps, its hue
    // 0 becomes 2, as in a sequential build. The order of the slots decides this, not the order in
    // which threads finished.
    turnHues(one.entry, hueCounter_ % hueCount);
    hueCounter_ += one.hueSteps;
    entries.push_back(std::move(one.entry));
  }
  return entries;
}

// Divides a level into visible entries, one group for the remaining candidates and one entry for
// bytes that no candidate accounts for.
std::vector<DiskMapEntry> Builder::buildLevel(const Level& level) {
  double sum = 0;
  for (const DiskUsageNode* candidate : level.candidates) {
    sum += static_cast<double>(candidate->allocatedBytes);
  }
  const double outer = static_cast<double>(level.outerBytes);
  // The children can add up to more than the container's own figure, so the larger of the two is
  // used and shares stay at or below one.
  const double denominator = std::max(sum, outer) + static_cast<double>(level.unaccountedBytes);
  const DepthLimits limit = limits(level.depth);
  std::size_t visible = 0;
  // Stops at the first candidate that is too small. At depth 0 with a denominator of 100000 bytes,
  // that is one below 220 bytes; it and the candidates after it go into the group.
  while (visible < std::min(limit.visible, level.candidates.size()) &&
         static_cast<double>(level.candidates[visible]->allocatedBytes) >=
             limit.smallestShare * denominator) {
    ++visible;
  }

  std::vector<DiskMapEntry> entries;
  if (level.depth == 0) {
    entries = topLevelEntries(level, visible, denominator);
  } else {
    entries.reserve(visible + 2);
    for (std::size_t index = 0; index < visible; ++index) {
      entries.push_back(visibleEntry(level, *level.candidates[index], denominator));
    }
  }

  const std::size_t restCount = level.candidates.size() - visible;
  // Zero when the children sum to more than the container, so no entry gets a negative weight.
  const double residual = std::max(0.0, outer - sum);
  const int syntheticHue = level.assignDistinctChildHues || !level.inheritedHue
                               ? DiskMapEntry::neutralHue
                               : *level.inheritedHue;
  // Below the top level, a residual under 0.5% is added to the group instead of getting a sliver
  // of its own. This needs a group to exist.
  const bool fold =
      level.depth > 0 && restCount > 0 && residual > 0 && residual < 0.005 * denominator;
  // Makes an entry without a node. Nested ids start with the container's id, as in "/data/#other",
  // because each level can have such an entry and lookups go by id.
  const auto synthetic = [&](std::string_view topID, std::string_view nestedSuffix) {
    DiskMapEntry entry;
    entry.id =
        level.depth == 0 ? std::string(topID) : level.containerID + std::string(nestedSuffix);
    entry.containerPath = level.containerPath;
    entry.parentContext = level.parentContext;
    entry.hueIndex = syntheticHue;
    entry.depth = level.depth;
    return entry;
  };
  if (restCount > 0) {
    DiskMapEntry other = synthetic(DiskMapEntry::otherID, "/#other");
    double restBytes = 0;
    for (std::size_t index = visible; index < level.candidates.size(); ++index) {
      restBytes += static_cast<double>(level.candidates[index]->allocatedBytes);
      other.isPartial = other.isPartial || level.candidates[index]->hasTruncatedWalk();
    }
    other.weight = fold ? restBytes + residual : restBytes;
    other.groupedCount = static_cast<std::int64_t>(restCount);
    entries.push_back(std::move(other));
  }
  // With a nested denominator of 1000000 and no group, a residual of 4500 gets an entry, as it
  // reaches 0.4%, while 3000 is dropped. The top level keeps any residual that is above zero.
  if (residual > 0 && !fold &&
      (level.depth == 0 || residual >= 0.004 * denominator || entries.empty())) {
    DiskMapEntry metadata = synthetic(DiskMapEntry::metadataID, "/#metadata");
    metadata.weight = residual;
    metadata.isMetadata = true;
    metadata.usesSmallFilesTitle = level.hasOmittedSmall;
    entries.push_back(std::move(metadata));
  }
  return entries;
}

}  // namespace

const DiskMapPresentation& DiskMapPresentation::empty() {
  static const DiskMapPresentation value;
  return value;
}

void DiskMapPresentation::setEntries(std::vector<DiskMapEntry> entries) {
  entries_ = std::move(entries);
  // The index is built from the stored entries and used together with them, so both are replaced
  // here and never one alone.
  entriesByID_ = DiskMapEntryIndex(entries_);
}

DiskMapPresentation DiskMapPresentation::make(const DiskUsageNode& parent,
                                              const std::vector<DiskUsageNode>& children,
                                              const DiskUsageSnapshot& snapshot,
                                              std::uint64_t unaccountedVolumeBytes) {
  NodeList positive;
  positive.reserve(children.size());
  for (const DiskUsageNode& child : children) {
    if (child.allocatedBytes != 0) {
      // These pointers refer to the caller's vector and are used only during this call; the
      // entries hold copies.
      positive.push_back(&child);
    }
  }
  DiskMapPresentation presentation;
  // With 10 children of which 7 have bytes, this is 3.
  presentation.zeroCount = static_cast<std::int64_t>(children.size() - positive.size());
  Builder builder(snapshot);
  std::vector<DiskMapEntry> entries =
      builder.buildLevel({.containerID = parent.path,
                          .containerPath = parent.path,
                          .outerBytes = parent.allocatedBytes,
                          .hasOmittedSmall = parent.hasOmittedSmallChildren,
                          .candidates = std::move(positive),
                          .unaccountedBytes = unaccountedVolumeBytes,
                          .depth = 0,
                          .inheritedHue = std::nullopt,
                          .assignDistinctChildHues = true,
                          .parentContext = std::nullopt});
  // The builder only widened the denominator by these bytes. Their entry is added here, after its
  // own, which keeps the order promised for the top level.
  if (unaccountedVolumeBytes != 0) {
    DiskMapEntry unaccounted;
    unaccounted.id = std::string(DiskMapEntry::unaccountedID);
    unaccounted.containerPath = parent.path;
    unaccounted.weight = static_cast<double>(unaccountedVolumeBytes);
    unaccounted.isSystemUnaccounted = true;
    unaccounted.hueIndex = DiskMapEntry::neutralHue;
    entries.push_back(std::move(unaccounted));
  }
  presentation.setEntries(std::move(entries));
  presentation.denominatorBytes = saturatingAdd(parent.allocatedBytes, unaccountedVolumeBytes);
  presentation.unaccountedBytes = unaccountedVolumeBytes;
  return presentation;
}

}  // namespace corvane
