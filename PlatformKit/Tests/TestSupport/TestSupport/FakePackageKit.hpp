// A PackageKit service for tests: a private dbus-daemon started for the test and a service on it
// that speaks PackageKit's method and signal names (CreateTransaction, SetHints, Resolve,
// RemovePackages, Cancel; Package, ErrorCode, Finished). It has one installed package, "notes",
// on which "notes-plugins" depends, and plays the part a test gives a real removal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::testing {

// What the service does with a real (not simulated) removal.
enum class Removal { succeed, refuse, fail, holdUntilCancelled };

struct RemoveCall {
  std::uint64_t flags = 0;
  std::vector<std::string> ids;
  bool allowDeps = false;
  bool autoremove = false;
};

class FakePackageKit {
 public:
  explicit FakePackageKit(Removal removal);
  FakePackageKit(const FakePackageKit&) = delete;
  FakePackageKit& operator=(const FakePackageKit&) = delete;
  ~FakePackageKit();

  // The private bus's address, for the client.
  [[nodiscard]] const std::string& address() const;
  [[nodiscard]] std::vector<RemoveCall> removeCalls() const;
  [[nodiscard]] std::vector<std::string> hints() const;
  // From now on removing "notes" takes the installed package `name` too.
  void alsoRemoves(const std::string& name);

  // A private bus with nobody on it; its address.
  class EmptyBus {
   public:
    EmptyBus();
    EmptyBus(const EmptyBus&) = delete;
    EmptyBus& operator=(const EmptyBus&) = delete;
    ~EmptyBus();
    [[nodiscard]] std::string address() const;

   private:
    void* bus_;
  };

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace corvane::testing
