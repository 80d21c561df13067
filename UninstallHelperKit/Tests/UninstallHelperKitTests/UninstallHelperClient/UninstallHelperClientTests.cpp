// The client against a stand-in helper, a fake systemctl and a fake pkaction over an installation
// fixture: the scope and identity checks, operations that must not overlap, and what comes back.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperClient/HelperInstallation.hpp>
#include <UninstallHelperClient/UninstallHelperClient.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>
#include <UninstallHelperIPC/ProcessCommandRunner.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

#include "ClientFixtures.hpp"
#include "FakeHelperServer.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::FakeHelperServer;
namespace Message = UninstallHelperMessage;
using Disposition = UninstallResult::Disposition;

const UninstallHelperEndpoint clientEndpoint =
    UninstallHelperTrust::current(UninstallHelperTrust::Role::client);

// Holds the helper's answers to authorizations until released.
class Gate {
 public:
  // May be called once per gate: a second set_value on the same promise throws.
  void release() { released_.set_value(); }
  // Returns at once when the gate was released earlier, so it does not matter which side comes
  // first.
  void wait() const { released_future_.wait(); }
  [[nodiscard]] bool reached() const { return reached_; }
  void arrive() { reached_ = true; }

 private:
  std::promise<void> released_;
  // Initialized from released_, which must therefore stay declared above it. A shared future can
  // be waited on repeatedly and from a const method.
  std::shared_future<void> released_future_ = released_.get_future().share();
  std::atomic<bool> reached_ = false;
};

// The machine of one client: an installation with the helper enabled for its build, an
// applications folder with "Viewer.app", an "opt" folder with "Toolbox", a home without a Trash,
// and the stand-in helper.
struct ClientFixture {
  // Declared first because the members below build their paths in it, and so removed last. The
  // client is declared last, so it goes before the server and the defaults it points to.
  testing::TemporaryDirectory folder;
  testing::FakeSystemctl systemctl;
  testing::FakePkaction pkaction{clientEndpoint};
  NotificationCenter notifications;
  UserDefaults defaults{folder / "defaults.json", notifications};
  std::string root = folder.makeFolder("usr");
  std::string applications = folder.makeFolder("Applications");
  std::string opt = folder.makeFolder("opt");
  std::string home = folder.makeFolder("home", 0700);
  // The titles of the approval dialogs the client asked for, in order; empty means that the user
  // was not bothered.
  std::vector<std::string> dialogs;
  std::unique_ptr<FakeHelperServer> server;
  std::unique_ptr<UninstallHelperClient> client;

  // Without an argument the helper greets and grants, then answers each move with a default
  // result, which the tests see as "rejected".
  explicit ClientFixture(
      FakeHelperServer::Answer answer = FakeHelperServer::helper(clientEndpoint)) {
    // Must come before the fingerprint is taken below, which is computed from the files under
    // root.
    testing::writeInstallation(root, clientEndpoint);
    folder.makeFolder("Applications/Viewer.app/Contents");
    folder.makeFolder("opt/Toolbox");
    systemctl.setState("enabled");
    // Fixes the language, since a test compares a dialog's title with its English text.
    EXPECT_TRUE(defaults.set("app.language", "en").hasValue());
    const auto fingerprint =
        HelperInstallation::bundledServiceFingerprint(clientEndpoint.serviceName, root);
    // Stored under the prefix followed by the service name, this makes the enabled helper count as
    // registered for the installed build, so a move or enable() needs no dialog.
    EXPECT_TRUE(
        defaults
            .set(std::string(HelperRegistration::fingerprintKeyPrefix) + clientEndpoint.serviceName,
                 *fingerprint)
            .hasValue());
    // The server has to exist before the client, whose settings take its socket path.
    server = std::make_unique<FakeHelperServer>(std::move(answer));
    // The settings hold a pointer to defaults and a lambda over this, so the client is usable only
    // while the fixture lives at the same address.
    client = std::make_unique<UninstallHelperClient>(UninstallHelperClient::Settings{
        .installationRoot = root,
        .applicationsFolder = applications,
        .unpackagedApplicationsFolder = opt,
        .socketPath = server->socketPath(),
        .systemctlPath = systemctl.path(),
        .authorizationTools = {.pkactionPath = pkaction.path(), .runner = processCommandRunner()},
        .defaults = &defaults,
        .userHome = [this] { return std::optional(home); },
        // The trust check needs root's folders all the way up; it has tests of its own.
        .validateHelper = [](std::string_view) -> Expected<void, UninstallHelperFailure> {
          return {};
        },
        .retryDelaysMs = {0, 0, 0},
        .sessionTimeouts = {2s, 5s, 5s},
    });
    // Declines by default, so a dialog that nobody expected cannot lead to a registration; a test
    // that needs consent sets its own callback.
    client->setConfirm([this](const HelperApprovalDialogs::Texts& texts) {
      dialogs.push_back(texts.title);
      return false;
    });
  }

  // Captures the item's identity afresh at each call, so a request taken before a bundle is
  // replaced differs from one taken after.
  [[nodiscard]] UninstallRequest request(const std::string& name = "Viewer.app") const {
    const std::string path = applications + "/" + name;
    const CoreExpected<UninstallRequest> captured = UninstallEngine::captureRequest(path);
    if (captured) {
      return *captured;
    }
    // When nothing can be captured the request still names the path, with its identity left empty,
    // so the client's own checks decide the outcome.
    return UninstallRequest{UUID(), path, {}, {}};
  }
};

// Flattens a result or any error into one comparable text. The prefix keeps the two apart: a moved
// result gives "result:moved", a failure only its code, such as "uninstall_identity_changed".
std::string describe(
    const Expected<UninstallResult, UninstallPrivilegedTrash::Client::Error>& moved) {
  if (moved) {
    return std::string("result:") + std::string(rawValue(moved->disposition));
  }
  if (const auto* failure = std::get_if<UninstallHelperFailure>(&moved.error())) {
    return failure->code;
  }
  if (const auto* core = std::get_if<UninstallCoreFailure>(&moved.error())) {
    return core->code;
  }
  return isCancellation(moved.error()) ? "cancelled" : "platform error";
}

std::string describe(const HelperClientExpected<void>& outcome) {
  if (outcome) {
    return "success";
  }
  // Expects a helper failure; an error of another kind makes std::get throw, which fails the test.
  return std::get<UninstallHelperFailure>(outcome.error()).code;
}

// A helper whose authorizations wait at `gate`; other calls as the proper helper answers.
FakeHelperServer::Answer heldAtAuthorization(Gate& gate) {
  // Built once and copied into the lambda, while the gate is held by reference and must outlive
  // the server. Tests therefore declare the gate before the fixture.
  FakeHelperServer::Answer proper =
      FakeHelperServer::helper(clientEndpoint, UninstallResult{.disposition = Disposition::moved});
  return [&gate, proper](const Message::Call& call) {
    if (std::holds_alternative<Message::AuthorizeCall>(call)) {
      // Announced before waiting, so a test that sees reached() knows the client's move is under
      // way and will stay so until release().
      gate.arrive();
      gate.wait();
    }
    return proper(call);
  };
}

// Polls for at most 500 rounds of 10 ms, about 5 seconds, and returns either way, so a caller has
// to check what it waited for.
void waitUntil(const std::function<bool()>& condition) {
  for (int round = 0; round < 500 && !condition(); ++round) {
    std::this_thread::sleep_for(10ms);
  }
}

TEST(UninstallHelperClientTests, EveryDispositionOfTheRequestsResultComesBackAsAResult) {
  for (const Disposition disposition :
       {Disposition::moved, Disposition::rejected, Disposition::recoveredOriginal,
        Disposition::retainedStaging, Disposition::committedUnknown}) {
    // A fresh fixture for each disposition keeps the received calls and dialogs of one round out
    // of the next.
    ClientFixture fixture(
        FakeHelperServer::helper(clientEndpoint, UninstallResult{.disposition = disposition}));
    const UninstallRequest request = fixture.request();
    const auto moved = fixture.client->move(request, {});
    // Even a disposition such as rejected arrives as a value: the error side is for moves that
    // brought back no usable result.
    EXPECT_EQ(describe(moved), "result:" + std::string(rawValue(disposition)));
    EXPECT_EQ(fixture.server->received(), (std::vector<std::string>{"hello", "authorize", "move"}));
    EXPECT_EQ(fixture.server->lastRequest(), request);
    // The administrator is asked about the request that is then sent.
    EXPECT_EQ(fixture.server->lastAuthorizedRequest(), request);
    EXPECT_TRUE(fixture.dialogs.empty());
  }

  // The Trash the helper moves into is made first, private to the user.
  const ClientFixture fixture;
  // The default helper answers "rejected", which still has a value, so the folders are expected
  // even though nothing was moved.
  ASSERT_TRUE(fixture.client->move(fixture.request(), {}).hasValue());
  for (const char* folder : {"/.local/share/Trash/files", "/.local/share/Trash/info"}) {
    struct stat status {};
    ASSERT_EQ(::stat((fixture.home + folder).c_str(), &status), 0) << folder;
    // The mask takes in the set-id and sticky bits, so the mode must be exactly 0700.
    EXPECT_EQ(status.st_mode & 07777, 0700u) << folder;
  }
}

TEST(UninstallHelperClientTests, AResultNamingAnotherRequestIsUnknown) {
  const ClientFixture fixture([](const Message::Call& call) -> std::optional<std::string> {
    if (std::holds_alternative<Message::MoveCall>(call)) {
      // Neither the id nor the path is taken from the call: the path is a fixed one, while the
      // request names a bundle in the temporary folder. The client must not report this "moved" as
      // its own, nor claim that nothing happened.
      UninstallResult result{.disposition = Disposition::moved};
      result.sourcePath = "/Applications/Viewer.app";
      return FakeHelperServer::moveReply(result.encodeJson(), std::nullopt);
    }
    return FakeHelperServer::helper(clientEndpoint)(call);
  });
  EXPECT_EQ(describe(fixture.client->move(fixture.request(), {})),
            "uninstall_system_result_unknown");
}

TEST(UninstallHelperClientTests, OnlyABundleOfTheApplicationsFolderOrAFolderOfOptIsHeldAndSent) {
  const ClientFixture fixture;
  fixture.folder.makeFolder("Applications/Tools/Inner.app");
  fixture.folder.makeFolder("Applications/Viewer");
  fixture.folder.makeLink("Applications/Linked.app", fixture.applications + "/Viewer.app");
  fixture.folder.makeFolder("opt/Toolbox/Inner");
  fixture.folder.makeFolder("opt/.staging");
  struct Case {
    std::string path;
    std::string outcome;
  };
  // Scope is judged on the path before the item itself: a nested bundle, a missing .app suffix, a
  // trailing slash, a place outside both folders or a dot name in opt is rejected as out of scope.
  // A well-placed path then fails on identity when it is a link or names nothing.
  const std::vector<Case> cases = {
      {fixture.applications + "/Tools/Inner.app", "uninstall_helper_scope_rejected"},
      {fixture.applications + "/Viewer", "uninstall_helper_scope_rejected"},
      {fixture.applications + "/Viewer.app/", "uninstall_helper_scope_rejected"},
      {fixture.folder / "Viewer.app", "uninstall_helper_scope_rejected"},
      {fixture.applications + "/Linked.app", "uninstall_identity_changed"},
      {fixture.applications + "/Missing.app", "uninstall_identity_changed"},
      {fixture.opt + "/Toolbox/Inner", "uninstall_helper_scope_rejected"},
      {fixture.opt + "/.staging", "uninstall_helper_scope_rejected"},
      {fixture.opt + "/Missing", "uninstall_identity_changed"},
  };
  for (const Case& testCase : cases) {
    // Starts from a valid capture of Viewer.app, so the path is the only thing changed in each
    // case.
    UninstallRequest request = fixture.request();
    request.sourcePath = testCase.path;
    EXPECT_EQ(describe(fixture.client->move(request, {})), testCase.outcome) << testCase.path;
  }
  // The held bundle must be the confirmed one.
  UninstallRequest stale = fixture.request();
  // One off in the inode stands for another item at the same path: the scope is right and the
  // identity is not.
  stale.expectedItem.inode += 1;
  EXPECT_EQ(describe(fixture.client->move(stale, {})), "uninstall_identity_changed");
  // Not even a "hello" was sent, so all the refusals above came before the client spoke to the
  // helper.
  EXPECT_TRUE(fixture.server->received().empty());
  // A folder directly in opt goes to the helper like a bundle (this one answers every move with
  // "rejected").
  const UninstallRequest toolbox =
      UninstallEngine::captureRequest(fixture.opt + "/Toolbox").value();
  EXPECT_EQ(describe(fixture.client->move(toolbox, {})), "result:rejected");
  EXPECT_EQ(fixture.server->received(), (std::vector<std::string>{"hello", "authorize", "move"}));
  EXPECT_EQ(fixture.server->lastRequest(), toolbox);
}

TEST(UninstallHelperClientTests, ABundleReplacedDuringTheAuthorizationIsNotSent) {
  // Declared before the fixture because the answer refers to it, and filled in afterwards because
  // its body needs the fixture. It must be set before the move starts, since calling an empty
  // function throws.
  std::function<void()> duringAuthorization;
  const ClientFixture fixture([&](const Message::Call& call) -> std::optional<std::string> {
    if (std::holds_alternative<Message::AuthorizeCall>(call)) {
      duringAuthorization();
    }
    return FakeHelperServer::helper(clientEndpoint)(call);
  });
  duringAuthorization = [&fixture] {
    // The old bundle is renamed, not deleted, so its inode stays in use and the new folder cannot
    // be given the same number.
    const std::string bundle = fixture.applications + "/Viewer.app";
    ::rename(bundle.c_str(), (bundle + ".old").c_str());
    fixture.folder.makeFolder("Applications/Viewer.app/Contents");
  };
  EXPECT_EQ(describe(fixture.client->move(fixture.request(), {})), "uninstall_identity_changed");
  // The grant was given but no "move" followed: the client compares the identity again between the
  // authorization and sending.
  EXPECT_EQ(fixture.server->received(), (std::vector<std::string>{"hello", "authorize"}));
}

TEST(UninstallHelperClientTests, OperationsDuringAMoveFailBusyAndASynchronisationIsSkipped) {
  Gate gate;
  const ClientFixture fixture(heldAtAuthorization(gate));
  // Runs on its own thread because it blocks at the gate until this thread releases it.
  auto first = std::async(std::launch::async,
                          [&] { return describe(fixture.client->move(fixture.request(), {})); });
  waitUntil([&] { return gate.reached(); });
  ASSERT_TRUE(gate.reached());

  // These calls have to fail at once: if they waited for the first move, the test would never
  // reach the release below.
  EXPECT_EQ(describe(fixture.client->move(fixture.request(), {})), "resource_mutation_busy");
  EXPECT_EQ(describe(fixture.client->enable()), "resource_mutation_busy");
  EXPECT_EQ(describe(fixture.client->disable()), "resource_mutation_busy");
  // Drops what the first move may have asked systemctl, so an empty log proves that the
  // synchronization did nothing.
  fixture.systemctl.clearCalls();
  fixture.client->synchronizeRegistrationIfNeeded();
  EXPECT_TRUE(fixture.systemctl.calls().empty());

  gate.release();
  EXPECT_EQ(first.get(), "result:moved");
  // One set of calls shows that the refused second move never reached the helper.
  EXPECT_EQ(fixture.server->received(), (std::vector<std::string>{"hello", "authorize", "move"}));
}

TEST(UninstallHelperClientTests, AMoveStartedDuringASynchronisationWaitsForIt) {
  const ClientFixture fixture(
      FakeHelperServer::helper(clientEndpoint, UninstallResult{.disposition = Disposition::moved}));
  fixture.systemctl.clearCalls();
  // Holds the synchronization inside its first systemctl call, so the move below surely starts
  // while it is running.
  fixture.systemctl.closeGate();
  fixture.client->startSynchronization();
  waitUntil([&] { return !fixture.systemctl.calls().empty(); });
  auto moved = std::async(std::launch::async,
                          [&] { return describe(fixture.client->move(fixture.request(), {})); });
  // Gives a move that wrongly did not wait the time to show itself in the calls checked next.
  std::this_thread::sleep_for(300ms);
  // A zero wait only asks for the status; timeout means the move is still running.
  EXPECT_EQ(moved.wait_for(0s), std::future_status::timeout);
  // The single call is the synchronization's own, so the waiting move has not asked systemctl
  // anything yet.
  EXPECT_EQ(fixture.systemctl.calls().size(), 1u);
  EXPECT_TRUE(fixture.server->received().empty());
  fixture.systemctl.openGate();
  EXPECT_EQ(moved.get(), "result:moved");
}

TEST(UninstallHelperClientTests, EnablingAnEnabledHelperGreetsItOnceAndAsksNothing) {
  const ClientFixture fixture;
  fixture.systemctl.clearCalls();
  EXPECT_EQ(describe(fixture.client->enable()), "success");
  EXPECT_EQ(fixture.server->received(), std::vector<std::string>{"hello"});
  // Only the state is queried: with the stored fingerprint matching, nothing is registered again.
  EXPECT_EQ(fixture.systemctl.calls(),
            std::vector<std::string>{"is-enabled " + clientEndpoint.serviceName + ".socket"});
  EXPECT_TRUE(fixture.dialogs.empty());
  EXPECT_EQ(fixture.client->state(), HelperRegistration::State::enabled);

  // Turned off: unregistered, and the stored build forgotten.
  EXPECT_EQ(describe(fixture.client->disable()), "success");
  EXPECT_EQ(fixture.systemctl.state(), "disabled");
  EXPECT_EQ(fixture.client->registration().storedFingerprint(clientEndpoint.serviceName),
            std::nullopt);
  EXPECT_EQ(fixture.client->state(), HelperRegistration::State::notRegistered);
}

TEST(UninstallHelperClientTests, ANotRegisteredHelperIsEnabledOnlyWithTheUsersConsent) {
  ClientFixture fixture;
  // Overrides the fixture's "enabled"; the fingerprint stays stored, yet it does not spare the
  // user the question.
  fixture.systemctl.setState("disabled");
  // The fixture's callback declines, which ends as a cancellation: one dialog, the service still
  // disabled and no greeting.
  EXPECT_EQ(describe(fixture.client->enable()), "uninstall_authorization_cancelled");
  EXPECT_EQ(fixture.dialogs, std::vector<std::string>{"Enable the uninstall helper?"});
  EXPECT_EQ(fixture.systemctl.state(), "disabled");
  EXPECT_TRUE(fixture.server->received().empty());

  // Replaces the declining callback, and the same client can then enable the helper and greet it.
  fixture.client->setConfirm([](const HelperApprovalDialogs::Texts&) { return true; });
  EXPECT_EQ(describe(fixture.client->enable()), "success");
  EXPECT_EQ(fixture.systemctl.state(), "enabled");
  EXPECT_EQ(fixture.server->received(), std::vector<std::string>{"hello"});
}

}  // namespace
}  // namespace corvane
