// Which machine this is, in three texts: the model identifier, a display model (the machine's
// name, with the screen size where known: "ThinkPad X1 Carbon Gen 9 · 14"", "MacBook Pro · 14"")
// and a short chip name.
//
// The model identifier is the firmware's product name (DMI) or the device tree's model, else the
// operating system's name. A Mac's identifier is read through the built-in model tables; any other
// machine is named as its firmware names it (maker and model), else by the operating system's
// name: never by a Mac's family on a machine that is none.
//
// resolve() answers at once: from this process's cache, else from the record stored in the user
// defaults ("monitor.macHardwareIdentity.v2", kept while the model identifier matches), else from
// the quick answer (the names above and the processor's). The first call also starts, once per
// process, the thorough refresh on a background queue, which adds the built-in display's size
// from its EDID. When that answer differs from what was handed out, it is cached and stored and
// onIdentityUpdated runs on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Sampling/SystemRoots.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/SerialExecutor.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

class MacHardwareIdentity {
 public:
  static constexpr std::string_view defaultsKey = "monitor.macHardwareIdentity.v2";

  struct Result {
    std::string modelID;
    std::string displayModel;
    std::string displayChip;
    bool operator==(const Result&) const = default;
  };

  // `defaults` and `mainQueue` must outlive the identity.
  MacHardwareIdentity(SystemRoots roots, UserDefaults& defaults, MainQueue& mainQueue);
  MacHardwareIdentity(const MacHardwareIdentity&) = delete;
  MacHardwareIdentity& operator=(const MacHardwareIdentity&) = delete;
  // Waits for a refresh still running.
  ~MacHardwareIdentity();

  // The machine's identity, with its standard defaults and main queue.
  [[nodiscard]] static MacHardwareIdentity& shared();

  // Any thread; never blocks on the thorough refresh.
  [[nodiscard]] Result resolve();
  // The display model of `modelID`: the current one for the machine's own identifier or an
  // empty one, else the family (and screen size) the model tables give, else `modelID` itself.
  [[nodiscard]] std::string marketingName(std::string_view modelID);

  // Posted to the main queue after a thorough refresh that changed the answer (the callback set
  // when the refresh ends). Any thread.
  void setOnIdentityUpdated(std::function<void()> callback);
  // Blocks until the thorough refresh, if started, has finished. For tests.
  void waitForRefresh();

  // "Apple M2 Pro" gives "M2 Pro"; surrounding blanks go; empty gives "—".
  [[nodiscard]] static std::string shortChip(std::string_view brand);
  // "MacBook Pro", "MacBook Air", "MacBook", "Mac mini", "iMac" or "Mac Pro" for a Mac's
  // identifier; nothing for any other machine's.
  [[nodiscard]] static std::optional<std::string> productFamily(std::string_view modelID);
  // "14" or "16" for the identifiers of those screen sizes; nothing otherwise.
  [[nodiscard]] static std::optional<std::string> fallbackInches(std::string_view modelID);
  // family + " · " + inches + "\"" with a screen size, else the family.
  [[nodiscard]] static std::string formatDisplayModel(std::string_view family,
                                                      const std::optional<std::string>& inches);

 private:
  [[nodiscard]] std::optional<std::string> machineModelID() const;
  [[nodiscard]] std::string modelID() const;
  // The operating system's short name, else "Linux".
  [[nodiscard]] std::string systemName() const;
  // The tables' family for a Mac, else the firmware's name, else the operating system's.
  [[nodiscard]] std::string machineName(const std::string& modelID) const;
  [[nodiscard]] std::string chipSource(const std::string& modelID) const;
  [[nodiscard]] Result resolveFast() const;
  Result resolveFullAndStore();
  void startBackgroundRefresh();
  [[nodiscard]] std::optional<Result> loadPersisted() const;
  void persist(const Result& result);

  const SystemRoots roots_;
  UserDefaults& defaults_;
  MainQueue& mainQueue_;

  std::mutex lock_;
  std::optional<Result> cache_;
  bool backgroundRefreshStarted_ = false;

  std::mutex callbackLock_;
  std::function<void()> onIdentityUpdated_;

  SerialExecutor refreshQueue_{"corvane.hwid"};  // last: drains before the rest goes
};

}  // namespace corvane
