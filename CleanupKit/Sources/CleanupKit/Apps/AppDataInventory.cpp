/*
 * Turns the table of known places into cleanable items. For each condition a ConditionScan gathers
 * the children that are large enough, then model files are added, and the root is tried last
 * because that choice depends on what was found before it. Candidates must lie under an allowed
 * root and are measured with the same file cap. Scanning all conditions also removes overlaps
 * between their results, which a scan of one condition doesn't.
 */
#include <algorithm>
#include <unordered_set>

#include <CleanupKit/Apps/AppDataInventory.hpp>
#include <CleanupKit/Apps/AppDataLocations.hpp>
#include <CleanupKit/Apps/AppDataMatchers.hpp>
#include <CleanupKit/Detail/TreeWalk.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane::AppDataInventory {
namespace {

constexpr std::string_view titleSeparator = " · ";

// The id is a fresh UUID, so the same folder gets another id in the next scan; match items by path
// instead.
CleanableItem makeItem(std::string name, std::string path, std::uint64_t bytes,
                       std::string_view sourceApp, std::optional<std::string> parentPath,
                       const PlatformContext& context) {
  CleanableItem::Parameters parameters;
  parameters.id = UUID().uuidString();
  // Must come before `name` and `parentPath` are moved from below. A child reads "Ollama · blobs",
  // a root just "Ollama".
  parameters.displayTitle = parentPath ? std::string(sourceApp) + std::string(titleSeparator) + name
                                       : std::string(sourceApp);
  parameters.name = std::move(name);
  parameters.path = std::move(path);
  parameters.bytes = bytes;
  parameters.category = CleanupCategory::largeAppData;
  parameters.appName = std::string(sourceApp);
  parameters.parentPath = std::move(parentPath);
  // The explainer gives the texts and the base risk; for large app data the risk policy keeps
  // `skip` and makes everything else `caution`.
  return CleanableItem::make(std::move(parameters), context);
}

// Takes what follows the last dot, in lower case: "a.Q4.GGUF" gives "gguf". A name whose only dot
// comes first, such as ".gguf", has no extension.
std::string extensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string()
                                                   : Text::lowercased(name.substr(dot + 1));
}

bool isModelFile(std::string_view name, const std::set<std::string>& extensions,
                 const std::vector<std::string>& nameHints) {
  const std::string extension = extensionOf(name);
  if (!extensions.contains(extension)) {
    return false;
  }
  // Since "bin" is used for much besides models, it needs a hint as well: with the hint "ggml-",
  // "GGML-base.bin" passes and "data.bin" doesn't. A "gguf" file passes without one.
  if (extension != "bin" || nameHints.empty()) {
    return true;
  }
  const std::string lowered = Text::lowercased(name);
  return std::any_of(nameHints.begin(), nameHints.end(), [&](const std::string& hint) {
    return lowered.find(Text::lowercased(hint)) != std::string::npos;
  });
}

// One condition's scan: offers children and the root, each canonical path once.
class ConditionScan {
 public:
  // The condition and context are held by reference and must outlive the scan.
  ConditionScan(const AppDataCondition& condition, std::string root, const PlatformContext& context)
      : condition_(condition), root_(std::move(root)), context_(context) {}

  void offer(const std::string& path, std::uint64_t minimumBytes, bool isRoot) {
    if (!FileSystem::exists(path) || !AppDataLocations::isUnderAllowedRoot(path, context_)) {
      return;
    }
    const std::uint64_t bytes =
        AppDataMatchers::directorySize(path, AppDataMatchers::standardFileCap);
    // The size test comes first, so a path that is too small is never recorded. The insert fails
    // for a canonical path already offered, which catches a second route to the same folder
    // through a link.
    if (bytes < minimumBytes || !recorded_.insert(AppDataLocations::normalize(path)).second) {
      return;
    }
    items_.push_back(makeItem(isRoot ? condition_.sourceApp : Path::lastComponent(path), path,
                              bytes, condition_.sourceApp,
                              isRoot ? std::nullopt : std::optional<std::string>(root_), context_));
  }

  // Both sides are normalized, so an item whose link leads out of the root doesn't count as inside
  // it. The root itself doesn't count either.
  [[nodiscard]] bool holdsItemInsideRoot() const {
    const std::string root = AppDataLocations::normalize(root_);
    return std::any_of(items_.begin(), items_.end(), [&](const CleanableItem& item) {
      return Path::isStrictlyUnder(AppDataLocations::normalize(item.path), root);
    });
  }

  // These items bypass `recorded_`, so a path already offered as a child may appear a second time.
  void append(std::vector<CleanableItem> more) {
    std::move(more.begin(), more.end(), std::back_inserter(items_));
  }

  // Callable only on an rvalue, because it empties the scan.
  [[nodiscard]] std::vector<CleanableItem> items() && { return std::move(items_); }

 private:
  const AppDataCondition& condition_;
  std::string root_;
  const PlatformContext& context_;
  std::unordered_set<std::string> recorded_;
  std::vector<CleanableItem> items_;
};

}  // namespace

std::vector<CleanableItem> scan(const PlatformContext& context) {
  std::vector<CleanableItem> items;
  for (const AppDataCondition& condition : AppDataConditions::known()) {
    std::vector<CleanableItem> found = scan(condition, context);
    std::move(found.begin(), found.end(), std::back_inserter(items));
  }
  // Conditions are scanned independently, so overlaps can only be settled once all their items are
  // together.
  return AppDataMatchers::dedupe(std::move(items));
}

std::vector<CleanableItem> scan(const AppDataCondition& condition, const PlatformContext& context) {
  const std::string root =
      condition.rootRelativeToHome.starts_with('/')
          ? condition.rootRelativeToHome
          : Path::appendingComponent(context.homeDirectory, condition.rootRelativeToHome);
  if (!FileSystem::exists(root)) {
    return {};
  }
  ConditionScan found(condition, root, context);
  for (const std::string& child : condition.preferredChildren) {
    found.offer(Path::appendingComponent(root, child), condition.minChildBytes, false);
  }
  for (const std::string& child : AppDataMatchers::listImmediateChildren(root)) {
    const std::string name = Path::lastComponent(child);
    // Preferred children were tried above. `recorded_` would stop only those that qualified, so
    // without this test the small ones would be measured twice.
    if (std::find(condition.preferredChildren.begin(), condition.preferredChildren.end(), name) ==
        condition.preferredChildren.end()) {
      found.offer(child, condition.minChildBytes, false);
    }
  }
  if (condition.expandModelFiles) {
    found.append(scanModelFiles(root, condition.sourceApp, condition.modelExtensions,
                                condition.modelNameHints, minimumModelFileBytes, context));
  }
  // Offering the root beside something inside it would count the same bytes twice. With Ollama's
  // limits, three children of 40 MiB each miss the 50 MiB minimum, so the root is offered with 120
  // MiB against its 100. One child of 60 MiB would be offered instead of the root.
  if (!found.holdsItemInsideRoot()) {
    found.offer(root, condition.minRootBytes, true);
  }
  return std::move(found).items();
}

std::vector<CleanableItem> scanModelFiles(std::string_view folder, std::string_view sourceApp,
                                          const std::set<std::string>& extensions,
                                          const std::vector<std::string>& nameHints,
                                          std::uint64_t minBytes, const PlatformContext& context) {
  std::vector<CleanableItem> items;
  if (!FileSystem::exists(folder)) {
    return items;
  }
  const std::string parent(folder);
  // The walk's result is dropped on purpose: items gathered before it ended are kept however it
  // ended.
  static_cast<void>(Detail::walkTree(folder, true, [&](const Detail::TreeEntry& entry) {
    // The name test needs no disk access and comes first, so that only likely models are resolved
    // and measured.
    if (!isModelFile(entry.name, extensions, nameHints) ||
        !AppDataLocations::isUnderAllowedRoot(entry.path, context)) {
      return Detail::WalkStep::next;
    }
    const std::uint64_t bytes =
        AppDataMatchers::directorySize(entry.path, AppDataMatchers::standardFileCap);
    if (bytes < minBytes) {
      return Detail::WalkStep::next;
    }
    items.push_back(
        makeItem(std::string(entry.name), entry.path, bytes, sourceApp, parent, context));
    // The cap counts accepted files in walk order. When it is reached, the result is the first 32
    // found, not the 32 largest.
    return items.size() >= maximumModelFilesPerFolder ? Detail::WalkStep::stop
                                                      : Detail::WalkStep::next;
  }));
  // Sorting after the walk only orders what was kept; files of equal size stay in walk order.
  std::stable_sort(items.begin(), items.end(),
                   [](const CleanableItem& left, const CleanableItem& right) {
                     return left.bytes > right.bytes;
                   });
  return items;
}

}  // namespace corvane::AppDataInventory
