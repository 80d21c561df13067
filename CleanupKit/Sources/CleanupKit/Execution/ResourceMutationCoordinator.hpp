// The process-wide table of path leases. Every destructive operation (junk cleanup, application
// and command-line tool uninstall, AI tool data cleanup, quitting a process, update installation)
// leases the paths it is about to change before it touches anything; a request that overlaps a
// live lease is refused, and the caller reports "resource_mutation_busy" or retries. Refused
// requests are not queued. Leases never expire: each lives until its holder releases it.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/UUID.hpp>

namespace corvane {

class ResourceMutationCoordinator {
 public:
  struct Lease {
    // The leased paths in the path gate's resolved form, without duplicates, in ascending order.
    std::vector<std::string> paths;
    // "device:inode:file type" of each leased path that exists, read without following a final
    // link, so a node leased under one name conflicts under every other name (hard links).
    std::set<std::string> identities;

    friend bool operator==(const Lease&, const Lease&) = default;
  };

  // Releases its lease when it goes out of scope.
  class ScopedLease {
   public:
    ScopedLease(ResourceMutationCoordinator& coordinator, UUID id)
        : coordinator_(&coordinator), id_(id) {}
    ScopedLease(ScopedLease&& other) noexcept;
    ScopedLease& operator=(ScopedLease&&) = delete;
    ScopedLease(const ScopedLease&) = delete;
    ScopedLease& operator=(const ScopedLease&) = delete;
    ~ScopedLease();

    [[nodiscard]] const UUID& id() const { return id_; }

   private:
    ResourceMutationCoordinator* coordinator_;
    UUID id_;
  };

  // A table of its own, for tests; the application shares one.
  ResourceMutationCoordinator() = default;
  ResourceMutationCoordinator(const ResourceMutationCoordinator&) = delete;
  ResourceMutationCoordinator& operator=(const ResourceMutationCoordinator&) = delete;

  // The process-wide table, created empty on first use.
  [[nodiscard]] static ResourceMutationCoordinator& shared();

  // Leases `paths` and returns the new lease's id, or nothing when the request conflicts with a
  // live lease or holds no absolute path (relative paths are dropped). A request conflicts when
  // it names a node that a live lease holds, or when one of its paths overlaps one of the lease's
  // paths. Paths that do not exist are leased by their text alone. Checking and recording are one
  // step, so two overlapping requests never both succeed. Any thread.
  [[nodiscard]] std::optional<UUID> acquire(const std::vector<std::string>& paths);
  // The same lease, released when the returned holder goes out of scope.
  [[nodiscard]] std::optional<ScopedLease> acquireScoped(const std::vector<std::string>& paths);

  // Ends the lease `id`; an unknown or already released id changes nothing. Any thread.
  void release(const UUID& id);

  // The live lease `id`, or nothing.
  [[nodiscard]] std::optional<Lease> lease(const UUID& id) const;
  [[nodiscard]] std::size_t leaseCount() const;

  // True when the texts, compared exactly as given, are equal, either is "/", or one lies under
  // the other ("/a/b" overlaps "/a" and "/a/b/c" but not "/a/bc").
  [[nodiscard]] static bool overlaps(std::string_view a, std::string_view b);

 private:
  mutable std::mutex mutex_;
  std::map<UUID, Lease> leases_;
};

}  // namespace corvane
