// Removing Debian packages through PackageKit's D-Bus service (org.freedesktop.PackageKit), as the
// desktop's software centre does: PackageKit asks polkit for an administrator itself, so this
// process never gains rights. Every call is one transaction: CreateTransaction, then the
// transaction's method, then its Package, ErrorCode and Finished signals until it finishes.
// Calls block the calling thread (never the GUI thread) and are safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Expected.hpp>

namespace corvane {

class PackageKitClient {
 public:
  static constexpr std::string_view serviceName = "org.freedesktop.PackageKit";

  enum class FailureKind {
    unavailable,    // no PackageKit on the bus
    notAuthorized,  // polkit refused, or the administrator's password was not given
    cancelled,      // the caller cancelled the transaction
    notInstalled,   // no installed package of that name
    failed,         // the transaction failed; `details` says why
  };
  struct Failure {
    FailureKind kind = FailureKind::failed;
    // PackageKit's error name ("dep-resolution-failed") or the D-Bus error's name.
    std::string code;
    std::string details;
    bool operator==(const Failure&) const = default;
  };
  template <typename T>
  using Outcome = Expected<T, Failure>;

  // A package as PackageKit names it: "name;version;arch;data".
  struct Package {
    std::string id;
    std::string name;
    std::string version;
    std::string arch;
    bool operator==(const Package&) const = default;
    // The parts of `id`; a malformed id gives its whole text as the name.
    [[nodiscard]] static Package fromId(std::string_view id);
  };

  // `busAddress`: the system bus when empty, else the bus at that address (a test's own).
  // `timeout` bounds each transaction, including the wait for an administrator's password.
  explicit PackageKitClient(std::string busAddress = {},
                            std::chrono::milliseconds timeout = std::chrono::minutes(10));

  // PackageKit answers on the bus or can be started by it.
  [[nodiscard]] bool isAvailable() const;

  // The installed package named `name`; `notInstalled` when there is none.
  [[nodiscard]] Outcome<Package> resolveInstalled(std::string_view name,
                                                  const CancellationToken& cancellation) const;
  // Every package removing `package` would remove, itself included, without running anything;
  // dependencies that would become unneeded are not removed.
  [[nodiscard]] Outcome<std::vector<Package>> simulateRemoval(
      const Package& package, const CancellationToken& cancellation) const;
  // Removes `package` and the packages that depend on it, without auto-removing dependencies;
  // answers the packages removed. Cancelling asks PackageKit to cancel the transaction.
  [[nodiscard]] Outcome<std::vector<Package>> remove(const Package& package,
                                                     const CancellationToken& cancellation) const;

 private:
  std::string busAddress_;
  std::chrono::milliseconds timeout_;
};

}  // namespace corvane
