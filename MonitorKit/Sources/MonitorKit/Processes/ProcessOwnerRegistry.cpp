/*
 * Finds which tool owns a program by looking up its path, then each parent folder, in one shared
 * table. A replacement builds a complete new table first and swaps its pointer in under the lock;
 * a lookup copies that pointer under the lock and searches afterwards, so the table it holds stays
 * alive and unchanged whatever is swapped in meanwhile.
 */
#include <memory>
#include <mutex>

#include <MonitorKit/Processes/ProcessOwnerRegistry.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::ProcessOwnerRegistry {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct Registry {
  std::mutex lock;
  std::shared_ptr<const Table> roots = std::make_shared<const Table>();
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

void replaceCLIInventory(const std::map<std::string, std::string>& ownersByPath) {
  auto table = std::make_shared<Table>();
  for (const auto& [path, ownerName] : ownersByPath) {
    if (path.empty()) {
      continue;
    }
    std::string resolved = FileSystem::resolvingSymlinks(path);
    // owner() stops before "/", so such a key could never match.
    if (resolved.empty() || resolved == "/") {
      continue;
    }
    table->insert_or_assign(std::move(resolved), ownerName);
  }
  Registry& shared = registry();
  std::lock_guard guard(shared.lock);
  shared.roots = std::move(table);
}

std::optional<std::string> owner(std::string_view executable) {
  std::shared_ptr<const Table> table;
  {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    table = shared.roots;
  }
  // The longest covering key is the nearest of the path and its folders found in the table.
  std::string candidate(executable);
  while (!candidate.empty() && candidate != "/") {
    if (const auto found = table->find(candidate); found != table->end()) {
      return found->second;
    }
    const std::string parent = Path::deletingLastComponent(candidate);
    // Guards against a path whose last component cannot be dropped, which would loop forever.
    if (parent == candidate) {
      break;
    }
    candidate = parent;
  }
  return std::nullopt;
}

}  // namespace corvane::ProcessOwnerRegistry
