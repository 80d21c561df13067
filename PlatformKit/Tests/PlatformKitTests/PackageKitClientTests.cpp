// The client against a PackageKit service on a private bus: a dbus-daemon started for the test
// and a service in this process that speaks PackageKit's method and signal names and plays the
// parts a test gives it (a polkit refusal, a failed transaction, a transaction that runs until it
// is cancelled).
#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/PackageKitClient.hpp>
#include <TestSupport/FakePackageKit.hpp>

namespace corvane {
namespace {

using testing::FakePackageKit;
using testing::Removal;
using testing::RemoveCall;
using Package = PackageKitClient::Package;
using FailureKind = PackageKitClient::FailureKind;

// Follows one package through the whole sequence: the resolved Package is handed first to the
// simulation, then to the removal, and the calls that the service recorded are compared at the
// end.
TEST(PackageKitClientTests, ResolvesSimulatesAndRemovesWithoutAutoRemoving) {
  FakePackageKit service(Removal::succeed);
  const PackageKitClient client(service.address());
  EXPECT_TRUE(client.isAvailable());

  const auto notes = client.resolveInstalled("notes", {});
  ASSERT_TRUE(notes);
  EXPECT_EQ(*notes, (Package{"notes;1.2-3;all;installed:debian", "notes", "1.2-3", "all"}));
  const auto missing = client.resolveInstalled("gone", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, FailureKind::notInstalled);

  const auto simulated = client.simulateRemoval(*notes, {});
  ASSERT_TRUE(simulated);
  // The list includes the package itself, followed by the one that depends on it.
  ASSERT_EQ(simulated->size(), 2U);
  EXPECT_EQ((*simulated)[1].name, "notes-plugins") << "what depends on it goes with it";
  // The empty braces make a stop token with no source behind it, so nothing can cancel this call.
  const auto removed = client.remove(*notes, {});
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->size(), 2U);

  const std::vector<RemoveCall> calls = service.removeCalls();
  ASSERT_EQ(calls.size(), 2U);
  // The flags are a bit field: bit 2, value 4, asks for a simulation, and the real removal sets no
  // bit.
  EXPECT_EQ(calls[0].flags, 1ULL << 2) << "the first is a simulation";
  EXPECT_EQ(calls[1].flags, 0U);
  // Apart from the flags both calls must be alike, or the simulation would describe a different
  // removal from the one carried out.
  for (const RemoveCall& call : calls) {
    EXPECT_EQ(call.ids, std::vector<std::string>{"notes;1.2-3;all;installed:debian"});
    EXPECT_TRUE(call.allowDeps);
    EXPECT_FALSE(call.autoremove) << "dependencies are never auto-removed";
  }
  // The hint tells the service that it may ask the user for authorization.
  const std::vector<std::string> hints = service.hints();
  EXPECT_NE(std::find(hints.begin(), hints.end(), "interactive=true"), hints.end());
}

TEST(PackageKitClientTests, RefusalsFailuresAndCancelsAreTold) {
  // Built from the id alone, without a bus, so each block below tests just the removal. Each block
  // also starts its own service, which ends with the block.
  const Package notes = Package::fromId("notes;1.2-3;all;installed:debian");
  {
    FakePackageKit service(Removal::refuse);
    const auto result = PackageKitClient(service.address()).remove(notes, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FailureKind::notAuthorized);
    // The kind is the client's own classification; the code keeps the name of the error as text.
    EXPECT_EQ(result.error().code, "not-authorized");
  }
  {
    FakePackageKit service(Removal::fail);
    const auto result = PackageKitClient(service.address()).remove(notes, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FailureKind::failed);
    EXPECT_EQ(result.error().code, "dep-resolution-failed");
    EXPECT_EQ(result.error().details, "notes-plugins depends on notes");
  }
  {
    FakePackageKit service(Removal::holdUntilCancelled);
    std::stop_source stop;
    std::thread canceller([&] {
      // Waits until the service has recorded the removal, so that the stop request arrives after
      // the call was made. An earlier stop would test a different path.
      while (service.removeCalls().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      stop.request_stop();
    });
    const auto result = PackageKitClient(service.address()).remove(notes, stop.get_token());
    // Joined before the assertions, because a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the process.
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FailureKind::cancelled);
  }
}

TEST(PackageKitClientTests, NoPackageKitOnTheBusIsUnavailable) {
  // A working bus on which nobody offers the service; the last check uses an address with no bus
  // behind it. Both must give the same kind.
  const FakePackageKit::EmptyBus bus;
  const PackageKitClient client(bus.address());
  EXPECT_FALSE(client.isAvailable());
  const auto result = client.resolveInstalled("notes", {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, FailureKind::unavailable);
  EXPECT_EQ(
      PackageKitClient("unix:path=/nonexistent/bus").resolveInstalled("notes", {}).error().kind,
      FailureKind::unavailable);
}

TEST(PackageKitClientTests, PackageIdsSplitIntoTheirParts) {
  EXPECT_EQ(Package::fromId("firefox-esr;115.6.0esr-1~deb12u1;amd64;installed:debian-security"),
            (Package{"firefox-esr;115.6.0esr-1~deb12u1;amd64;installed:debian-security",
                     "firefox-esr", "115.6.0esr-1~deb12u1", "amd64"}));
  // Text that does not split into an id with a name is kept whole as the name. ";1;a;b" has four
  // parts, but its first is empty.
  EXPECT_EQ(Package::fromId("garbage").name, "garbage");
  EXPECT_EQ(Package::fromId(";1;a;b").name, ";1;a;b");
}

}  // namespace
}  // namespace corvane
