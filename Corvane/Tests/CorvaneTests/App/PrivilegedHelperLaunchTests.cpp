// The launch brings the helper's registration up to date through the delegate's hook: one
// synchronisation of a client over an installation fixture with a fake systemctl, none for a test
// host.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include <HelperClientTestSupport/InstallationFixtures.hpp>
#include <gtest/gtest.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperClient/HelperInstallation.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

#include "App/AppDelegate.hpp"
#include "App/PrivilegedHelperLaunch.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

// Stands in for the monitor behind the delegate: changes of visibility are dropped, and
// finishRecording calls back before it returns, so nothing has to wait for a recording to end.
class SilentMonitorLink final : public ShellMonitorLink {
 public:
  void setMainWindowVisible(bool) override {}
  void setMonitorPageVisible(bool) override {}
  void finishRecording(std::function<void()> done) override { done(); }
};

TEST(PrivilegedHelperLaunchTests, ALaunchStartsOneSynchronisationOfTheHelperRegistration) {
  const UninstallHelperEndpoint endpoint =
      UninstallHelperTrust::current(UninstallHelperTrust::Role::client);
  // The ordinary launch comes first, then the test host. Everything below is built anew on each
  // turn, since a fingerprint stored by the first would fail the second's check that none is
  // stored.
  for (const bool testHost : {false, true}) {
    const testing::TemporaryDirectory folder;
    const std::string root = folder.makeFolder("usr");
    testing::writeInstallation(root, endpoint);
    const testing::FakeSystemctl systemctl;
    systemctl.setState("enabled");
    NotificationCenter notifications;
    UserDefaults defaults(folder / "defaults.json", notifications);
    UninstallHelperClient client(UninstallHelperClient::Settings{
        .installationRoot = root,
        .socketPath = folder / "helper.sock",
        .systemctlPath = systemctl.path(),
        .defaults = &defaults,
        .validateHelper = [](std::string_view) -> Expected<void, UninstallHelperFailure> {
          // An empty Expected<void> means success, so the helper passes validation with nothing
          // listening at the socket path.
          return {};
        },
        .retryDelaysMs = {0, 0, 0},
    });
    SilentMonitorLink monitor;
    // Declared after the client, the defaults and the link, so it is destroyed before them.
    AppDelegate delegate(
        monitor,
        {.synchronizeHelperRegistration = PrivilegedHelperLaunch::synchronizationHook(client)},
        testHost);
    delegate.didFinishLaunching({QStringLiteral("/usr/bin/corvane")});

    // A registration not yet stored is renewed once for this build, without a dialog.
    const std::string key =
        std::string(HelperRegistration::fingerprintKeyPrefix) + endpoint.serviceName;
    if (testHost) {
      // That nothing happens cannot be waited for, so events run for 300 ms to let an unwanted
      // synchronisation show itself before the two checks.
      const QDeadlineTimer settle(300);
      while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      }
      EXPECT_FALSE(defaults.string(key).hasValue());
      EXPECT_TRUE(systemctl.calls().empty());
    } else {
      // The stored fingerprint marks the end of the wait; without it the test stops here, as the
      // next line reads the value unchecked.
      ASSERT_TRUE(testing::waitUntil([&] { return defaults.string(key).hasValue(); }));
      EXPECT_EQ(*defaults.string(key),
                HelperInstallation::bundledServiceFingerprint(endpoint.serviceName, root));
      const std::string unit = endpoint.serviceName + ".socket";
      // The whole list is compared in order, so a second synchronisation would fail here too: one
      // query, the unit disabled and enabled again, then two more queries.
      EXPECT_EQ(systemctl.calls(),
                (std::vector<std::string>{"is-enabled " + unit, "disable --now " + unit,
                                          "enable --now " + unit, "is-enabled " + unit,
                                          "is-enabled " + unit}));
    }
  }
}

}  // namespace
}  // namespace corvane
