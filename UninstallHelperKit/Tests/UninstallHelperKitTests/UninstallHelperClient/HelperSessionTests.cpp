// One session against a stand-in helper: the greeting's answers, the checks of the socket and the
// peer before anything is sent, and the move reply's limits.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperClient/HelperSession.hpp>
#include <UninstallHelperIPC/UninstallHelperFrame.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

#include "FakeHelperServer.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::FakeHelperServer;
using Kind = HelperSession::HandshakeError::Kind;
namespace Message = UninstallHelperMessage;

const UninstallHelperEndpoint endpoint = UninstallHelperTrust::endpoint(false);
// Half a second for each limit keeps the cases with a silent helper short.
const HelperSession::Timeouts quick{500ms, 500ms, 500ms};

// The greeting's outcome: "greeted", a mismatch's code, "timed out", "invalidated", or a
// connection failure's errno with "transient" when it is.
std::string greet(HelperSession& session) {
  const auto greeted = session.hello();
  if (greeted) {
    return "greeted";
  }
  const HelperSession::HandshakeError& error = greeted.error();
  switch (error.kind) {
    case Kind::protocolMismatch:
      // A mismatch carries its own code, which tells an outdated helper from a wrong one.
      return error.code;
    case Kind::timedOut:
      return "timed out";
    case Kind::invalidated:
      return "invalidated";
    case Kind::connectionFailure:
      // Leaves the switch to build the errno text below, the one outcome that needs more than a
      // fixed word or code.
      break;
  }
  return "errno " + std::to_string(error.errorNumber) + (error.transient ? " transient" : "");
}

// Answers each greeting with `identity` and `challenge` (the call's own when empty).
FakeHelperServer::Answer greetingWith(std::string identity, std::string challenge = {}) {
  // Captures copies, because the server calls the answer after this function has returned.
  return [identity, challenge](const Message::Call& call) -> std::optional<std::string> {
    // `std::get` throws for any other call, so this answer suits sessions that only greet.
    const auto& hello = std::get<Message::HelloCall>(call);
    return FakeHelperServer::helloReply(challenge.empty() ? hello.challenge : challenge, identity);
  };
}

// Both parts of the reply have to match: the challenge sent with this call and the endpoint's
// identity.
TEST(HelperSessionTests, TheGreetingAcceptsOnlyTheEchoedChallengeWithTheCurrentIdentity) {
  struct Case {
    const char* name;
    FakeHelperServer::Answer answer;
    std::string outcome;
  };
  // The identity joins a service name and a version. The right name with ":v1" asks for an update,
  // while another name is refused as invalid even with ":v2". A helper that hangs up gives errno
  // 0, marked transient.
  const std::vector<Case> cases = {
      {"the right answer", greetingWith(endpoint.helloIdentity()), "greeted"},
      {"an older helper", greetingWith(endpoint.serviceName + ":v1"),
       "uninstall_helper_update_required"},
      {"another service", greetingWith("other.service:v2"), "uninstall_helper_signature_invalid"},
      {"a wrong challenge",
       greetingWith(endpoint.helloIdentity(), "6F9619FF-8B86-D011-B42D-00C04FC964FF"),
       "uninstall_helper_signature_invalid"},
      {"a refusal",
       [](const Message::Call&) { return std::optional(FakeHelperServer::helloReply("", "")); },
       "uninstall_helper_signature_invalid"},
      {"silence", [](const Message::Call&) { return FakeHelperServer::silence; }, "timed out"},
      {"a hang-up", [](const Message::Call&) { return std::nullopt; }, "errno 0 transient"},
  };
  for (const Case& testCase : cases) {
    const FakeHelperServer server(testCase.answer);
    HelperSession session(endpoint, server.socketPath(), quick);
    EXPECT_EQ(greet(session), testCase.outcome) << testCase.name;
  }

  // No socket, or nobody listening on it: transient, so the client retries at once.
  const testing::TemporaryDirectory folder;
  ::chmod(folder.path().c_str(), 0755);
  // Nothing has been created at this path, so connecting fails with ENOENT.
  HelperSession missing(endpoint, folder / "helper.sock", quick);
  EXPECT_EQ(greet(missing), "errno " + std::to_string(ENOENT) + " transient");
  {
    // Binding creates the socket file but `listen` is never called. Closing the descriptor at the
    // end of the block does not remove the file, so connecting finds a socket that refuses.
    const UniqueFd bound(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Zeroed, and the copy below stops one byte short of the array, so the path stays terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (folder / "helper.sock").copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(bound.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  HelperSession refused(endpoint, folder / "helper.sock", quick);
  EXPECT_EQ(greet(refused), "errno " + std::to_string(ECONNREFUSED) + " transient");

  // An invalidated session sends nothing.
  const FakeHelperServer server(greetingWith(endpoint.helloIdentity()));
  // This server would answer the greeting correctly, so the invalidation is what stops it.
  HelperSession invalidated(endpoint, server.socketPath(), quick);
  invalidated.invalidate();
  EXPECT_EQ(greet(invalidated), "invalidated");
  EXPECT_TRUE(server.received().empty());
}

// Whoever owns the socket, or may write to its folder, could put another socket in its place. Each
// case opens one of these ways. Changing the owner to another user needs root.
TEST(HelperSessionTests, ASocketOthersMayReplaceIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    std::function<void(const FakeHelperServer&)> change;
  };
  const std::vector<Case> cases = {
      {"a socket of another user",
       [](const FakeHelperServer& server) {
         ASSERT_EQ(::chown(server.socketPath().c_str(), 65534, 65534), 0);
       }},
      {"a folder others may write",
       [](const FakeHelperServer& server) {
         ASSERT_EQ(::chmod(server.folder().path().c_str(), 0777), 0);
       }},
      {"a folder of another user",
       [](const FakeHelperServer& server) {
         ASSERT_EQ(::chown(server.folder().path().c_str(), 65534, 65534), 0);
       }},
  };
  for (const Case& testCase : cases) {
    // Prepared with the right answer, so a refusal can only come from the change made to the
    // socket or its folder.
    const FakeHelperServer server(greetingWith(endpoint.helloIdentity()));
    testCase.change(server);
    HelperSession session(endpoint, server.socketPath(), quick);
    EXPECT_EQ(greet(session), "uninstall_helper_signature_invalid") << testCase.name;
    // The refusal has to come before the greeting is sent, not after its reply.
    EXPECT_TRUE(server.received().empty()) << testCase.name;
  }
}

TEST(HelperSessionTests, APeerThatIsNotRootIsRefusedBeforeAnythingIsSent) {
  const testing::TemporaryDirectory folder;
  ::chmod(folder.path().c_str(), 0755);
  const std::string path = folder / "helper.sock";
  // Bound by the test process itself, so the file and its folder keep that process as owner and
  // the peer's credentials are what differs.
  const UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
  ::chmod(path.c_str(), 0666);
  // The peer's credentials are those of the process that listens, here one that is not root.
  const pid_t listener = ::fork();
  ASSERT_GE(listener, 0);
  if (listener == 0) {
    // The group is given up first, because after `setuid` the process may no longer change it.
    // Listening comes last, so that the socket takes on the reduced credentials. Exit code 2
    // reports that one of these steps failed.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(listening.get(), 1) != 0) {
      ::_exit(2);
    }
    const UniqueFd connection(::accept(listening.get(), nullptr, nullptr));
    // Waits up to five seconds for a frame. A client that closes without sending gives no body and
    // exit code 0; a received call gives 1. The child leaves through `_exit`, so the destructors
    // of objects it shares with the parent do not run here.
    const auto body =
        UninstallHelperFrame::read(connection.get(), std::chrono::steady_clock::now() + 5s);
    ::_exit(body ? 1 : 0);
  }
  // Until the child listens, connecting is refused.
  std::string outcome;
  // Up to 200 rounds with 10 ms between them give the child about two seconds to start listening.
  // Each round uses a new session.
  for (int round = 0; round < 200; ++round) {
    HelperSession session(endpoint, path, quick);
    outcome = greet(session);
    // A refused connection is transient and worth another round; any other outcome is the answer
    // to check.
    if (outcome.find("transient") == std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(outcome, "uninstall_helper_signature_invalid");
  int status = 0;
  // Collects the child, whose exit code tells whether anything was sent.
  ASSERT_EQ(::waitpid(listener, &status, 0), listener);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the peer received a call";
}

// A result of `size` bytes: a rejected result padded with blanks.
std::string resultOfSize(std::size_t size) {
  UninstallResult result;
  result.sourcePath = "/Applications/Viewer.app";
  std::string json = *result.encodeJson();
  // JSON allows blanks after the value, so the padded text still decodes. `size` must not be below
  // the encoded length, or the JSON itself would be cut.
  json.resize(size, ' ');
  return json;
}

// Greets a fake helper, sends one move and describes what came back: the result's source path or
// the failure's code.
std::string moveOutcome(const std::string& reply) {
  // The greeting has to be answered properly first, since the move follows it on the same session.
  // Every other call gets `reply`.
  const FakeHelperServer server([reply](const Message::Call& call) -> std::optional<std::string> {
    if (const auto* hello = std::get_if<Message::HelloCall>(&call)) {
      return FakeHelperServer::helloReply(hello->challenge, endpoint.helloIdentity());
    }
    return reply;
  });
  HelperSession session(endpoint, server.socketPath(), quick);
  if (!session.hello()) {
    return "no greeting";
  }
  // Placeholder arguments: the fake helper answers without looking at them.
  const auto moved = session.move("{}", HelperSession::Bytes(32, 1));
  if (moved) {
    return "result " + moved->sourcePath;
  }
  return std::get<UninstallHelperFailure>(moved.error()).code;
}

// Once a move has been sent, a reply that cannot be used does not say whether it took place, so
// oversized, empty, undecodable and absent replies all end in the "result unknown" code.
TEST(HelperSessionTests, AMoveReplyIsAResultOfAtMost32768BytesOrTheHelpersCode) {
  EXPECT_EQ(moveOutcome(FakeHelperServer::moveReply(resultOfSize(32768), std::nullopt)),
            "result /Applications/Viewer.app");
  // The same JSON with one more blank, so the size alone makes the difference.
  EXPECT_EQ(moveOutcome(FakeHelperServer::moveReply(resultOfSize(32769), std::nullopt)),
            "uninstall_system_result_unknown");
  // The helper's code takes precedence, although the result beside it is well within the limit.
  EXPECT_EQ(moveOutcome(FakeHelperServer::moveReply(resultOfSize(200),
                                                    "uninstall_helper_authorization_expired")),
            "uninstall_helper_authorization_expired");
  EXPECT_EQ(moveOutcome(FakeHelperServer::moveReply(std::nullopt, std::nullopt)),
            "uninstall_system_result_unknown");
  EXPECT_EQ(moveOutcome(FakeHelperServer::moveReply("not a result", std::nullopt)),
            "uninstall_system_result_unknown");
  // No reply at all: the session's time limit ends the wait.
  EXPECT_EQ(moveOutcome(FakeHelperServer::silence), "uninstall_system_result_unknown");
}

}  // namespace
}  // namespace corvane
