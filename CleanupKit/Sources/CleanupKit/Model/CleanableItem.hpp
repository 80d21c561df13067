// One location that may be moved to the Trash, as every scanner offers it and every cleanup
// screen, executor and the assistant read it. Only `isSelected` changes after construction.
// Scanners build items with `CleanableItem::make`, so every item gets its texts, risk and bulk
// eligibility by the same rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/Model/BrowserDataKind.hpp>
#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/CleanupRisk.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

struct CleanableItem {
  // What a scanner knows about a location, in the order scanners give it. `id`, `name`, `path`,
  // `bytes`, `category`, `extraPaths` and `sizeIsLowerBound` are always meant to be given (the
  // id is the text of a fresh random UUID); every optional member may be left absent.
  struct Parameters {
    std::string id;
    std::string name;
    std::string path;
    std::uint64_t bytes = 0;
    CleanupCategory category = CleanupCategory::userCache;
    std::optional<std::string> appName;
    std::optional<std::string> displayTitle;
    std::optional<std::string> whatIsIt;
    std::optional<std::string> ifCleaned;
    std::optional<CleanupRisk> risk;
    std::optional<std::string> parentPath;
    std::vector<std::string> extraPaths;
    bool sizeIsLowerBound = false;
    std::optional<BrowserDataKind> browserKind;
    std::optional<std::string> browserDetail;
    std::optional<std::string> browserProfile;
    std::optional<bool> isDirectory;
  };

  // The one constructor of scanned items. Absent texts come from the item explainer; the risk
  // (given, else the explainer's) always passes through the risk policy's refinement, which may
  // raise or lower it; an absent `isDirectory` is asked of the file system (links followed;
  // false when nothing exists there); bulk eligibility follows from the final risk and category.
  // A new item is never selected. `context` gives the home and Trash folders the explainer
  // recognises.
  [[nodiscard]] static CleanableItem make(Parameters parameters, const PlatformContext& context);

  // A fresh random UUID in canonical upper-case text, so ids differ between scans.
  std::string id;
  std::string name;
  // Absolute path of the primary location.
  std::string path;
  std::uint64_t bytes = 0;
  // The size walk stopped early, so `bytes` is a minimum.
  bool sizeIsLowerBound = false;
  CleanupCategory category = CleanupCategory::userCache;
  bool isSelected = false;
  std::optional<std::string> appName;
  std::optional<std::string> parentPath;
  std::string displayTitle;
  std::string whatIsIt;
  std::string ifCleaned;
  CleanupRisk risk = CleanupRisk::safe;
  // Further locations cleaned together with `path`.
  std::vector<std::string> extraPaths;
  std::optional<BrowserDataKind> browserKind;
  std::optional<std::string> browserDetail;
  std::optional<std::string> browserProfile;
  bool isDirectory = false;
  // May be selected by the select-low-risk-only action.
  bool isLowRiskBulkEligible = false;

  // `path` followed by `extraPaths`, keeping only the first written form of each location
  // (compared with links resolved and standardised), in that order.
  [[nodiscard]] std::vector<std::string> allPaths() const;
  // The path in "~" form relative to the context's home folder; other paths stay absolute.
  [[nodiscard]] std::string homeRelativePath(const PlatformContext& context) const;
  // A short title that tells the location apart from same-named items: the last two parts of
  // the home-relative path ("Caches/SomeApp"), one part when there is one, else `name`.
  [[nodiscard]] std::string pathIdentityTitle(const PlatformContext& context) const;
  // The size in file style; "≥ " in front when the size is a lower bound.
  [[nodiscard]] std::string formattedSize() const;

  friend bool operator==(const CleanableItem&, const CleanableItem&) = default;
};

}  // namespace corvane

template <>
struct std::hash<corvane::CleanableItem> {
  std::size_t operator()(const corvane::CleanableItem& item) const noexcept;
};
