// The large-file scanner's judgements of one candidate: what is never offered, what is a scan
// root, and the item built for what is. The folders they compare with are located once per scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UUIDSource.hpp>

namespace corvane::Detail {

// The two model-runtime roots (".ollama", ".lmstudio"): the folder itself is a candidate too, and
// they are not scan roots, so only the app-data rule keeps their contents out.
[[nodiscard]] bool isModelRuntimeRoot(std::string_view rootName);

class LargeFileRules {
 public:
  // Rules for the context's home folder; `context` must outlive the rules.
  explicit LargeFileRules(const PlatformContext& context);

  // Never a candidate: installer packages (they have their own step), "node_modules" and ".git"
  // folders, caches, logs and cloud-synchronised documents, photo libraries, the large app-data
  // folders, the Application Support folder itself, the Trash with everything in it, and the
  // XDG data folder's installed Flatpak applications, container storage and pnpm home.
  [[nodiscard]] bool shouldSkip(const std::string& path) const;

  // `path`, with links resolved, is one of the scanned folders other than the model-runtime
  // roots.
  [[nodiscard]] bool isScanRoot(const std::string& path) const;

  // The item for the normalized `path`, or nothing when nothing exists there any more or the
  // path gate refuses to move it to the Trash. `isPartial`: its size walk stopped early. `ids`
  // names the items of one scan.
  [[nodiscard]] std::optional<CleanableItem> makeItem(const std::string& path, std::uint64_t bytes,
                                                      bool isDirectory, bool isPartial,
                                                      UUIDSource& ids) const;

 private:
  const PlatformContext& context_;
  std::string home_;
  std::string resolvedHome_;
  std::string applicationSupport_;
  std::vector<std::string> scanRoots_;
  std::string trashHolder_;
  std::vector<std::string> ownedData_;
};

}  // namespace corvane::Detail
