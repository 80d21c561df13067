// Where a few applications and local model runtimes keep bulky data in the home folder: one
// condition per place, which the large app-data inventory measures and offers.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace corvane {

struct AppDataCondition {
  // The condition's stable key.
  std::string id;
  // The owning application's display name: the item's application name and title.
  std::string sourceApp;
  // The folder to inspect: absolute when it begins with "/", else under the home folder.
  std::string rootRelativeToHome;
  // Sub-folders looked at first and by name.
  std::vector<std::string> preferredChildren;
  // The least size for offering the root itself, and for offering a child of it.
  std::uint64_t minRootBytes = 0;
  std::uint64_t minChildBytes = 0;
  // Single model files under the root are offered as well.
  bool expandModelFiles = false;
  // Lower-case extensions of model files.
  std::set<std::string> modelExtensions;
  // A file with the extension "bin" counts as a model only when its name holds one of these.
  std::vector<std::string> modelNameHints;

  friend bool operator==(const AppDataCondition&, const AppDataCondition&) = default;
};

namespace AppDataConditions {

// The seven known places, in the order they are scanned.
[[nodiscard]] const std::vector<AppDataCondition>& known();

}  // namespace AppDataConditions
}  // namespace corvane
