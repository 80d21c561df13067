// The permit that lets one heavy file-system scan run at a time in the whole process (the junk
// scan, the disk usage scan, software sizing, the AI tool data scan). Scans that find the permit
// taken wait in line, first come first served, and leave the line when they are cancelled; the
// permit passes from a finishing scan straight to the next one in line.
#pragma once

#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <type_traits>

#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

class DiskScanCoordinator {
 public:
  // A coordinator of its own, for tests; the application shares one.
  DiskScanCoordinator() = default;
  DiskScanCoordinator(const DiskScanCoordinator&) = delete;
  DiskScanCoordinator& operator=(const DiskScanCoordinator&) = delete;

  // The process-wide coordinator, created on first use.
  [[nodiscard]] static DiskScanCoordinator& shared();

  // Runs `operation` on the calling thread while holding the permit, waiting in line for it first.
  // Returns its value, or nothing when:
  // - `cancellation` was already requested: returns at once without joining the line;
  // - it was requested while waiting: leaves the line, and `operation` never runs;
  // - it was requested by the time `operation` returned and `retainingCancelledResult` is false
  //   (true lets a cancelled scan still deliver the partial result it produced).
  // Nothing checks cancellation between getting the permit and starting `operation`: the
  // operation notices it itself. The permit is released on every way out, including an exception
  // from `operation`, which then passes on to the caller.
  template <typename Operation>
  auto withPermit(bool retainingCancelledResult, const CancellationToken& cancellation,
                  Operation&& operation)
      -> std::optional<std::remove_cvref_t<std::invoke_result_t<Operation&>>> {
    using Value = std::remove_cvref_t<std::invoke_result_t<Operation&>>;
    static_assert(!std::is_void_v<Value>, "the operation produces the scan's value");
    if (cancellation.stop_requested()) {
      return std::nullopt;
    }
    const std::optional<UUID> token = acquire(cancellation);
    if (!token) {
      return std::nullopt;
    }
    const Permit permit(*this, *token);
    std::optional<Value> value(operation());
    if (cancellation.stop_requested() && !retainingCancelledResult) {
      return std::nullopt;
    }
    return value;
  }

  // Whether a scan holds the permit, and how many wait for it; for diagnostics and tests.
  [[nodiscard]] bool isHeld() const;
  [[nodiscard]] std::size_t waiterCount() const;

 private:
  struct Waiter {
    UUID id;
    std::promise<std::optional<UUID>> handOver;
  };

  // Releases the permit it holds when it goes out of scope.
  class Permit {
   public:
    Permit(DiskScanCoordinator& coordinator, UUID token)
        : coordinator_(coordinator), token_(token) {}
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
    ~Permit() { coordinator_.release(token_); }

   private:
    DiskScanCoordinator& coordinator_;
    UUID token_;
  };

  // Blocks until the permit is handed over (its token) or `cancellation` takes the caller out of
  // the line (nothing).
  std::optional<UUID> acquire(const CancellationToken& cancellation);
  // Removes a waiter that has not been handed the permit yet; nothing once it has.
  void cancelWaiter(const UUID& token);
  // Passes the permit to the first waiter, or frees it; a token that does not hold it changes
  // nothing.
  void release(const UUID& token);

  mutable std::mutex mutex_;
  std::optional<UUID> activeToken_;
  // Oldest first; never holds anyone while the permit is free.
  std::deque<Waiter> waiters_;
};

}  // namespace corvane
