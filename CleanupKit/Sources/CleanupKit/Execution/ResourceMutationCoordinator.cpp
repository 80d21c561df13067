/*
 * Turns a list of paths into a request of normalized texts and node identities, tests it against
 * the live leases, and records it under a fresh id when nothing conflicts. The texts catch nested
 * paths and paths that do not exist; the identities catch one node reached by two names. A lease
 * ends when its id is erased, either by a direct release or by the destructor of a scoped holder.
 */
#include <algorithm>
#include <utility>

#include <sys/stat.h>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// The identity of the node at `path`, the item itself when it is a link. Only paths that pass
// the file boundary's check have one: absolute, no NUL byte, no ".." component, and not "/".
std::optional<std::string> nodeIdentity(const std::string& path) {
  if (!path.starts_with('/') || path == "/" || path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  const std::vector<std::string> components = Path::components(path);
  if (std::find(components.begin(), components.end(), "..") != components.end()) {
    return std::nullopt;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  // The separators keep the numbers apart: device 1 with inode 23 and device 12 with inode 3 would
  // otherwise both begin with "123".
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
         std::to_string(info.st_mode & S_IFMT);
}

ResourceMutationCoordinator::Lease requestedLease(const std::vector<std::string>& paths) {
  ResourceMutationCoordinator::Lease request;
  for (const std::string& path : paths) {
    if (path.starts_with('/')) {
      request.paths.push_back(PathGate::normalize(path));
    }
  }
  std::sort(request.paths.begin(), request.paths.end());
  // Only neighbouring duplicates are dropped here, so the sort has to come first; two spellings
  // that normalize to one path leave a single entry.
  request.paths.erase(std::unique(request.paths.begin(), request.paths.end()), request.paths.end());
  for (const std::string& path : request.paths) {
    if (std::optional<std::string> identity = nodeIdentity(path)) {
      request.identities.insert(std::move(*identity));
    }
  }
  return request;
}

bool conflicts(const ResourceMutationCoordinator::Lease& request,
               const ResourceMutationCoordinator::Lease& live) {
  for (const std::string& identity : request.identities) {
    if (live.identities.contains(identity)) {
      return true;
    }
  }
  // Needed besides the identities: "/a" and "/a/b" are different nodes, yet moving the folder
  // takes the entry inside it along.
  for (const std::string& requested : request.paths) {
    for (const std::string& leased : live.paths) {
      if (ResourceMutationCoordinator::overlaps(requested, leased)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

ResourceMutationCoordinator& ResourceMutationCoordinator::shared() {
  static ResourceMutationCoordinator coordinator;
  return coordinator;
}

std::optional<UUID> ResourceMutationCoordinator::acquire(const std::vector<std::string>& paths) {
  // The request depends on the file system only, so it is read before taking the lock; the
  // check against the live leases and the record are the one step that must not be split.
  Lease request = requestedLease(paths);
  // An empty request would conflict with nothing and gain a lease that protects nothing.
  if (request.paths.empty()) {
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  for (const auto& [id, live] : leases_) {
    if (conflicts(request, live)) {
      return std::nullopt;
    }
  }
  const UUID id;
  leases_.emplace(id, std::move(request));
  return id;
}

std::optional<ResourceMutationCoordinator::ScopedLease> ResourceMutationCoordinator::acquireScoped(
    const std::vector<std::string>& paths) {
  const std::optional<UUID> id = acquire(paths);
  if (!id) {
    return std::nullopt;
  }
  return std::optional<ScopedLease>(std::in_place, *this, *id);
}

void ResourceMutationCoordinator::release(const UUID& id) {
  std::lock_guard lock(mutex_);
  leases_.erase(id);
}

std::optional<ResourceMutationCoordinator::Lease> ResourceMutationCoordinator::lease(
    const UUID& id) const {
  std::lock_guard lock(mutex_);
  const auto entry = leases_.find(id);
  // Copies the lease while the lock is held, so the caller's value stays valid after the entry is
  // released.
  return entry == leases_.end() ? std::nullopt : std::optional<Lease>(entry->second);
}

std::size_t ResourceMutationCoordinator::leaseCount() const {
  std::lock_guard lock(mutex_);
  return leases_.size();
}

bool ResourceMutationCoordinator::overlaps(std::string_view a, std::string_view b) {
  return a == b || a == "/" || b == "/" || Path::isStrictlyUnder(a, b) ||
         Path::isStrictlyUnder(b, a);
}

// Clearing the source's pointer leaves one holder responsible for the release; the moved-from
// holder's destructor then does nothing.
ResourceMutationCoordinator::ScopedLease::ScopedLease(ScopedLease&& other) noexcept
    : coordinator_(std::exchange(other.coordinator_, nullptr)), id_(other.id_) {}

ResourceMutationCoordinator::ScopedLease::~ScopedLease() {
  if (coordinator_ != nullptr) {
    coordinator_->release(id_);
  }
}

}  // namespace corvane
