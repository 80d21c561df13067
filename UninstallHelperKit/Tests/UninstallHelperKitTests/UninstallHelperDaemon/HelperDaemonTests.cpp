/*
 * Drives the uninstall helper's daemon over its socket and checks its answers, refusals, limits
 * and idle exit. In most tests a fixture supplies folders and a harness holds the daemon's
 * configuration; clients are forked first, then the daemon starts, and only then do the clients
 * run. Client code reports through a string that is empty on success. Forked clients share the
 * daemon's clock but not the test's memory, so other signals pass through files, sockets or the
 * parent. Two tests put the daemon in a child process instead, and fork their clients after it has
 * started.
 */
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/ForkedCheck.hpp>
#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>

#include "DaemonHarness.hpp"
#include "HelperFixtures.hpp"
#include "ServiceCapabilities.hpp"
#include "TaskLimit.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::DaemonHarness;
using testing::HelperConnection;
using testing::MoveFixture;
using Bytes = UninstallHelperMessage::Bytes;

// One call of a client, a change to the request it sends, or a step of time between calls.
enum class Step {
  // The steps fall into three groups: calls that produce an answer, changes to the stored request,
  // and movements of the clock. The last two answer with an empty string, which the tables list as
  // their expected text.
  hello,               // a valid greeting
  badHello,            // a challenge with a blank in it
  authorize,           // asks for the request; keeps the grant it gets
  move,                // moves the request (a missing bundle), with the grant kept (else 32 zeros)
  moveOtherRequest,    // moves a request for another bundle with the grant kept
  moveWithEmptyGrant,  // 0 bytes of authorization
  moveWith33Bytes,     // 33 bytes of authorization
  pad16384,            // the request from now on: padded to the largest size
  pad16385,            // one byte more
  dropParent,          // without "expectedParent"
  age29s,              // the daemon's clock moves on
  age30s,
};

// What a step answered: "identity", "empty", "grant", "result:<disposition>", a code, "closed";
// empty for the steps that change the request or the clock.
struct ClientSession {
  HelperConnection connection;
  std::string applications;
  // Uses the applications folder, so that member has to be declared earlier. The bundle does not
  // exist, which makes "result:rejected" the sign that a move passed the session checks and
  // reached the engine.
  Bytes request = testing::requestBytes({UUID(), applications + "/Missing.app", {}, {}});
  // Until an authorization succeeds, a move carries 32 zero bytes: the right length, but not a
  // grant the daemon gave out.
  Bytes grant = Bytes(32, 0);

  std::string run(Step step, const testing::SharedClock& clock) {
    switch (step) {
      case Step::hello:
      case Step::badHello: {
        const std::string challenge =
            step == Step::hello ? testing::validChallenge : "not a valid challenge";
        const auto reply = connection.hello(challenge);
        // No reply at all means the connection ended, which differs from a reply whose fields are
        // empty.
        if (!reply) {
          return "closed";
        }
        // An invalid greeting is still answered, but with neither challenge nor identity, and the
        // connection stays usable.
        if (reply->challenge.empty() && reply->identity.empty()) {
          return "empty";
        }
        // A valid greeting must echo the challenge exactly and name the helper with its protocol
        // version.
        return reply->challenge == challenge &&
                       reply->identity == "zir.oruziru.rod.uninstall-helper:v2"
                   ? "identity"
                   : "unexpected greeting";
      }
      case Step::authorize: {
        const auto reply = connection.authorize(request);
        if (!reply) {
          return "closed";
        }
        // Success means a grant without an error code. The grant replaces the zeros and stays in
        // the session, so later move steps send it.
        if (reply->grant && !reply->code) {
          grant = *reply->grant;
          return grant.size() == 32 ? "grant" : "a grant of another size";
        }
        return reply->code.value_or("neither grant nor code");
      }
      case Step::pad16384:
      case Step::pad16385:
        // JSON allows trailing blanks, so padding leaves the meaning of the request unchanged and
        // puts only the size limit to the test: 16384 bytes are accepted and 16385 are not.
        request.resize(step == Step::pad16384 ? 16384 : 16385, ' ');
        return {};
      case Step::dropParent: {
        // Rebuilds the stored request as well-formed JSON that lacks one required member, so the
        // refusal comes from decoding the record and not from broken syntax.
        nlohmann::json json = nlohmann::json::parse(request);
        json.erase("expectedParent");
        const std::string text = json.dump();
        request.assign(text.begin(), text.end());
        return {};
      }
      case Step::age29s:
        // The clock is shared with the daemon, so a step taken in the client process ages the
        // grant the daemon remembers, without real waiting.
        clock.advance(29s);
        return {};
      case Step::age30s:
        clock.advance(30s);
        return {};
      default:
        // The remaining steps are the four kinds of move, which differ only in the body or the
        // authorization they send.
        return move(step);
    }
  }

  std::string move(Step step) {
    // Works on copies, so a step that sends another body or a grant of the wrong length leaves the
    // stored ones intact for the steps after it.
    Bytes body = request;
    Bytes authorization = grant;
    if (step == Step::moveOtherRequest) {
      body = testing::requestBytes({UUID(), applications + "/Other.app", {}, {}});
    } else if (step == Step::moveWithEmptyGrant) {
      authorization.clear();
    } else if (step == Step::moveWith33Bytes) {
      // The stored grant has 32 bytes, so one more makes 33.
      authorization.push_back(0);
    }
    const auto reply = connection.move(body, authorization);
    if (!reply) {
      return "closed";
    }
    // A decodable result counts only when no error code came with it. A rejected move is therefore
    // "result:rejected", while a call the session refuses gives the bare code.
    if (reply->result && !reply->code) {
      const auto result =
          UninstallResult::decodeJson(std::string(reply->result->begin(), reply->result->end()));
      return result ? "result:" + std::string(rawValue(result->disposition)) : "unreadable result";
    }
    return reply->code.value_or("neither result nor code");
  }
};

// One row is one connection's life: its steps run in order on a single session, because what a
// call answers depends on the calls before it.
struct CallRow {
  const char* name;
  std::vector<std::pair<Step, std::string>> steps;  // each step and what it must answer
};

// An unprivileged client that runs each row on a connection of its own. Like every client here
// it is forked before the daemon starts its threads.
testing::UnprivilegedChild::Prepared clientOfRows(const DaemonHarness& harness,
                                                  const MoveFixture& fixture,
                                                  const std::vector<CallRow>& rows) {
  // The function captures the arguments by reference, and some callers pass rows as a temporary
  // list. That holds because the child is forked here, while they still exist, and works on its
  // own copy of them.
  return testing::UnprivilegedChild::Prepared([&]() -> std::string {
    std::string report;
    for (const CallRow& row : rows) {
      auto connection = HelperConnection::open(harness.socketPath());
      // Failing to connect ends the whole report, since the later rows need the same socket.
      if (!connection) {
        return "cannot connect";
      }
      ClientSession session{std::move(*connection), fixture.applications()};
      for (std::size_t index = 0; index < row.steps.size(); ++index) {
        const auto& [step, expected] = row.steps[index];
        const std::string answer = session.run(step, harness.clock());
        if (answer != expected) {
          // Names the row and the step, counted from one, with both the actual and the expected
          // answer, so a failure can be found without a debugger in the child.
          report += std::string(row.name) + ", step " + std::to_string(index + 1) + ": \"" +
                    answer + "\" instead of \"" + expected + "\"; ";
          // After one wrong answer the session is no longer in the state the following steps
          // assume, so the row stops there. Later rows have their own connections and still run.
          break;
        }
      }
    }
    return report;
  });
}

const std::string connectionInvalid = "uninstall_helper_connection_invalid";
const std::string requestInvalid = "uninstall_helper_request_invalid";
const std::string authorizationInvalid = "uninstall_helper_authorization_invalid";

TEST(HelperDaemonTests, EachSessionStateAnswersEachCallAsTheTableSays) {
  const MoveFixture fixture;
  DaemonHarness harness(fixture);
  // Calls before the greeting are refused without using anything up. After it, a connection has
  // one authorization and one move, and a failed attempt spends them too: a move of 16,385 bytes
  // answers that the request is invalid, and the next move that the connection is. A repeated or
  // invalid greeting before the move takes nothing away, while after the move even a valid one is
  // answered empty. A grant works at 29 s and has expired at exactly 30 s.
  const std::vector<CallRow> rows = {
      {"new: a move, then greeting and move still work",
       {{Step::move, connectionInvalid},
        {Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::move, "result:rejected"}}},
      {"new: an authorization before the greeting",
       {{Step::authorize, connectionInvalid}, {Step::hello, "identity"}}},
      {"new: an invalid greeting leaves it new",
       {{Step::badHello, "empty"}, {Step::move, connectionInvalid}}},
      {"greeted twice, then the one move; consumed after it",
       {{Step::hello, "identity"},
        {Step::hello, "identity"},
        {Step::badHello, "empty"},
        {Step::authorize, "grant"},
        {Step::hello, "identity"},
        {Step::move, "result:rejected"},
        {Step::hello, "empty"},
        {Step::move, connectionInvalid},
        {Step::authorize, connectionInvalid}}},
      {"one authorization per connection",
       {{Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::authorize, connectionInvalid},
        {Step::move, "result:rejected"}}},
      {"a move without an authorization",
       {{Step::hello, "identity"},
        {Step::move, authorizationInvalid},
        {Step::move, connectionInvalid}}},
      {"a request of 16,384 bytes",
       {{Step::pad16384, ""},
        {Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::move, "result:rejected"}}},
      {"a request of 16,385 bytes uses up the move",
       {{Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::pad16385, ""},
        {Step::move, requestInvalid},
        {Step::move, connectionInvalid}}},
      {"an authorization of a request of 16,385 bytes uses up the authorization",
       {{Step::pad16385, ""},
        {Step::hello, "identity"},
        {Step::authorize, requestInvalid},
        {Step::authorize, connectionInvalid}}},
      {"an authorization of 0 bytes",
       {{Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::moveWithEmptyGrant, requestInvalid}}},
      {"an authorization of 33 bytes",
       {{Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::moveWith33Bytes, requestInvalid}}},
      {"an authorization of a request without its parent",
       {{Step::dropParent, ""}, {Step::hello, "identity"}, {Step::authorize, requestInvalid}}},
      {"a move without its parent",
       {{Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::dropParent, ""},
        {Step::move, requestInvalid}}},
      {"the grant of one request for another",
       {{Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::moveOtherRequest, authorizationInvalid},
        {Step::move, connectionInvalid}}},
      {"a grant 29 s old",
       {{Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::age29s, ""},
        {Step::move, "result:rejected"}}},
      {"a grant 30 s old",
       {{Step::hello, "identity"},
        {Step::authorize, "grant"},
        {Step::age30s, ""},
        {Step::move, "uninstall_helper_authorization_expired"}}},
  };
  testing::UnprivilegedChild::Prepared client = clientOfRows(harness, fixture, rows);
  harness.start();
  EXPECT_TRUE(client.run());
}

TEST(HelperDaemonTests, ADeclinedOrDeniedPromptGivesNoGrant) {
  const MoveFixture fixture;
  DaemonHarness harness(fixture);
  // A dismissed prompt spends the connection's only authorization: the second attempt is refused
  // as a call, and the move then fails for want of a grant.
  testing::UnprivilegedChild::Prepared dismissed =
      clientOfRows(harness, fixture,
                   {{"dismissed",
                     {{Step::hello, "identity"},
                      {Step::authorize, "uninstall_authorization_cancelled"},
                      {Step::authorize, connectionInvalid},
                      {Step::move, authorizationInvalid}}}});
  testing::UnprivilegedChild::Prepared denied = clientOfRows(
      harness, fixture,
      {{"denied",
        {{Step::hello, "identity"}, {Step::authorize, "uninstall_helper_authorization_denied"}}}});
  harness.start();
  // The exit status of the polkit check decides the answer: 3 is reported as cancelled and 1 as
  // denied. Both clients were forked earlier but wait for their run, so each meets the status set
  // just before it.
  harness.polkit().setCheck("exit 3");
  EXPECT_TRUE(dismissed.run());
  harness.polkit().setCheck("exit 1");
  EXPECT_TRUE(denied.run());
  // polkit is asked about the client process itself, and about the application the request
  // names, which the prompt shows.
  const std::string arguments = harness.polkit().lastCheckArguments();
  EXPECT_NE(arguments.find("--process\n"), std::string::npos) << arguments;
  // The process is described by a value ending in the client's user id, and the following option
  // lets polkit ask the user.
  EXPECT_NE(arguments.find(",65534\n--allow-user-interaction"), std::string::npos) << arguments;
  // The prompt gets the bundle's name without its ending, "Missing" for Missing.app, together with
  // the full path.
  EXPECT_NE(arguments.find("--detail\napplication\nMissing\n--detail\napplication.path\n" +
                           fixture.applications() + "/Missing.app\n"),
            std::string::npos)
      << arguments;
}

// A client whose greeting gets no answer: the helper closed the connection.
testing::UnprivilegedChild::Prepared refusedGreeting(const DaemonHarness& harness) {
  return testing::UnprivilegedChild::Prepared([&]() -> std::string {
    // Connecting succeeds even for a peer that will be refused, because the kernel completes the
    // connection on its own. The refusal shows only when the greeting gets no reply.
    auto connection = HelperConnection::open(harness.socketPath());
    if (!connection) {
      return "cannot connect";
    }
    return connection->hello(testing::validChallenge) ? "the greeting was answered" : "";
  });
}

TEST(HelperDaemonTests, PeersOtherThanTheInstalledClientOfAVerifiedUserAreRefused) {
  struct Case {
    const char* name;
    // Spoils one condition of an otherwise acceptable setup. It has to run before the daemon
    // starts, and takes the fixture as well because some conditions concern the home folder on
    // disk.
    std::function<void(DaemonConfiguration&, const MoveFixture&)> change;
  };
  const std::vector<Case> cases = {
      {"another program", [](DaemonConfiguration& configuration,
                             const MoveFixture&) { configuration.clientExecutable = "/bin/sh"; }},
      {"a user the database does not know",
       [](DaemonConfiguration& configuration, const MoveFixture&) {
         // The user id of the peer is real, but no record is found for it.
         configuration.userLookup = [](std::uint32_t) { return std::nullopt; };
       }},
      {"a home owned by another user",
       [](DaemonConfiguration&, const MoveFixture& fixture) {
         // The lookup still names this folder as the user's home, but its owner is now root.
         ASSERT_EQ(::chown(fixture.home().c_str(), 0, 0), 0);
       }},
      {"a home others can write to",
       [](DaemonConfiguration&, const MoveFixture& fixture) {
         ASSERT_EQ(::chmod(fixture.home().c_str(), 0777), 0);
       }},
      {"a home reached through a link",
       [](DaemonConfiguration& configuration, const MoveFixture& fixture) {
         // The link leads to the proper home with the proper owner, so the refusal is due to the
         // path itself.
         const std::string link = fixture.root().makeLink("linked-home", fixture.home());
         configuration.userLookup = [link](std::uint32_t uid) {
           return std::optional(UninstallHelperCaller::UserRecord{uid, link});
         };
       }},
      {"a home ending in a slash",
       [](DaemonConfiguration& configuration, const MoveFixture& fixture) {
         // Again the right folder, spelled with a trailing slash; the home has to be given in its
         // plain form.
         configuration.userLookup = [home = fixture.home() + "/"](std::uint32_t uid) {
           return std::optional(UninstallHelperCaller::UserRecord{uid, home});
         };
       }},
  };
  for (const Case& testCase : cases) {
    // A new fixture and daemon for each case keep a changed owner or mode from reaching the next
    // one.
    const MoveFixture fixture;
    DaemonHarness harness(fixture);
    testCase.change(harness.configuration, fixture);
    testing::UnprivilegedChild::Prepared client = refusedGreeting(harness);
    harness.start();
    EXPECT_TRUE(client.run()) << testCase.name;
    // A pending exit shows that the refused peer is not counted as an open connection, so such
    // peers cannot keep the helper running.
    EXPECT_FALSE(harness.listener().lifecycle().exitDeadline() == std::nullopt) << testCase.name;
  }

  // Root itself, running the right program, is no caller either.
  const MoveFixture fixture;
  DaemonHarness harness(fixture);
  harness.start();
  // Here the test process is itself the client, without a fork, so the daemon sees the user the
  // tests run as.
  auto connection = HelperConnection::open(harness.socketPath());
  ASSERT_TRUE(connection.has_value());
  EXPECT_FALSE(connection->hello(testing::validChallenge).has_value());
}

// Greets, obtains the grant and moves the item at `path`; the result's disposition or what failed.
std::string moveItem(const std::string& socketPath, const std::string& path) {
  auto connection = HelperConnection::open(socketPath);
  if (!connection || !connection->hello(testing::validChallenge)) {
    // Covers both a failed connection and an unanswered greeting. The flood test compares with
    // this very text to decide whether to try again, so the two must change together.
    return "no greeting";
  }
  // Captured in the client process, before anything is asked, so the request describes the item as
  // the client saw it.
  const CoreExpected<UninstallRequest> request = UninstallEngine::captureRequest(path);
  if (!request) {
    return "no request: " + request.error().code;
  }
  const auto authorized = connection->authorize(testing::requestBytes(*request));
  if (!authorized || !authorized->grant) {
    return "no grant";
  }
  // The same request is encoded again, because a grant is valid only for the request it was given
  // for.
  const auto reply = connection->move(testing::requestBytes(*request), *authorized->grant);
  if (!reply || !reply->result) {
    return "no result: " + (reply ? reply->code.value_or("") : std::string("closed"));
  }
  const auto result =
      UninstallResult::decodeJson(std::string(reply->result->begin(), reply->result->end()));
  // The result has to carry the id of this request, otherwise it says nothing about this move.
  if (!result || result->requestID != request->requestID) {
    return "a result of another request";
  }
  // The reason follows the disposition directly, so comparing with "moved" succeeds only for a
  // moved item without any reason.
  return std::string(rawValue(result->disposition)) + result->reason.value_or("");
}

// The same for the bundle NAME of the applications folder.
std::string moveBundle(const std::string& socketPath, const MoveFixture& fixture,
                       const std::string& name) {
  return moveItem(socketPath, fixture.applications() + "/" + name);
}

TEST(HelperDaemonTests, TheClientsBundleLandsInItsTrash) {
  const MoveFixture fixture;
  fixture.addBundle("Viewer.app");
  DaemonHarness harness(fixture);
  testing::UnprivilegedChild::Prepared client([&]() -> std::string {
    const std::string disposition = moveBundle(harness.socketPath(), fixture, "Viewer.app");
    return disposition == "moved" ? "" : disposition;
  });
  harness.start();
  EXPECT_TRUE(client.run());
  // The bundle must be gone from its folder and present in the Trash, with an info file beside it;
  // a copy left behind would fail here.
  EXPECT_EQ(testing::entries(fixture.applications()), std::vector<std::string>{});
  EXPECT_EQ(testing::entries(fixture.trashFiles()), std::vector<std::string>{"Viewer.app"});
  EXPECT_EQ(testing::entries(fixture.trashInfo()),
            std::vector<std::string>{"Viewer.app.trashinfo"});
}

TEST(HelperDaemonTests, MovesOfTwoConnectionsRunInTurnAndHoldOffTheIdleExit) {
  const MoveFixture fixture;
  fixture.addBundle("First.app");
  fixture.addBundle("Second.app");
  DaemonHarness harness(fixture);
  // Atomic because the hook runs on the daemon's threads while the test thread reads the values at
  // the end.
  std::atomic<int> running = 0;
  std::atomic<int> moves = 0;
  std::atomic<bool> overlapped = false;
  std::atomic<bool> exitPending = false;
  harness.configuration.moveHooks.afterPrepare =
      [&]() -> Expected<void, UninstallEngine::Hooks::Failure> {
    // The addition returns the earlier count. A move that enters while another is still inside
    // reads 1 instead of 0 and marks the overlap.
    overlapped = overlapped || running.fetch_add(1) != 0;
    // Keeps the move inside the hook long enough for the other connection to send its own, so
    // moves that did not take turns would meet here.
    std::this_thread::sleep_for(300ms);
    // Read while a move is in progress, when no idle exit may be pending.
    exitPending = exitPending || harness.listener().lifecycle().exitDeadline().has_value();
    running.fetch_sub(1);
    ++moves;
    return {};
  };
  testing::UnprivilegedChild::Prepared client([&]() -> std::string {
    // Both connections are greeted and authorized, then both moves are sent at once.
    std::vector<HelperConnection> connections;
    std::vector<Bytes> grants;
    for (const char* name : {"First.app", "Second.app"}) {
      auto connection = HelperConnection::open(harness.socketPath());
      if (!connection || !connection->hello(testing::validChallenge)) {
        return "no greeting";
      }
      const auto request = UninstallEngine::captureRequest(fixture.applications() + "/" + name);
      if (!request) {
        return "no request";
      }
      const auto authorized = connection->authorize(testing::requestBytes(*request));
      if (!authorized || !authorized->grant) {
        return "no grant";
      }
      // Sending does not wait for the reply, so the loop goes on to the second connection while
      // the first move may still be held in the hook.
      if (!connection->sendMove(testing::requestBytes(*request), *authorized->grant)) {
        return "cannot send the move";
      }
      // Moved into the list so that the connection stays open after this pass; its reply is still
      // to be read.
      connections.push_back(std::move(*connection));
    }
    for (HelperConnection& connection : connections) {
      // Replies are read in the order of sending, each on its own connection, so it does not
      // matter which move ran first.
      const auto reply = connection.readMoveReply();
      if (!reply || !reply->result) {
        return "a move without a result";
      }
    }
    return {};
  });
  harness.start();
  EXPECT_TRUE(client.run());
  // Without this count the two checks below would also pass if the hook had never run.
  EXPECT_EQ(moves, 2);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(exitPending);
  EXPECT_EQ(testing::entries(fixture.trashFiles()),
            (std::vector<std::string>{"First.app", "Second.app"}));
}

TEST(HelperDaemonTests, AMoveWhoseClientHasGoneStillCompletes) {
  const MoveFixture fixture;
  fixture.addBundle("Viewer.app");
  DaemonHarness harness(fixture);
  std::atomic<bool> clientGone = false;
  harness.configuration.moveHooks.afterPrepare =
      [&]() -> Expected<void, UninstallEngine::Hooks::Failure> {
    // Holds the move until the client has closed its end.
    for (int round = 0; round < 500 && !clientGone; ++round) {
      std::this_thread::sleep_for(10ms);
    }
    return {};
  };
  testing::UnprivilegedChild::Prepared client([&]() -> std::string {
    auto connection = HelperConnection::open(harness.socketPath());
    if (!connection || !connection->hello(testing::validChallenge)) {
      return "no greeting";
    }
    const auto request = UninstallEngine::captureRequest(fixture.applications() + "/Viewer.app");
    const auto authorized =
        request ? connection->authorize(testing::requestBytes(*request)) : std::nullopt;
    if (!authorized || !authorized->grant || !request ||
        !connection->sendMove(testing::requestBytes(*request), *authorized->grant)) {
      return "cannot send the move";
    }
    // Closes right after sending, without reading, so the daemon has nobody to answer when the
    // move ends.
    connection->close();
    return {};
  });
  harness.start();
  EXPECT_TRUE(client.run());
  // Set by the parent, because the forked client has its own copy of this flag and a change made
  // there would not reach the hook.
  clientGone = true;
  // The move ends, its reply goes nowhere, and the helper becomes idle.
  for (int round = 0; round < 500 && !harness.listener().lifecycle().exitDeadline(); ++round) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(harness.listener().lifecycle().exitDeadline().has_value());
  EXPECT_EQ(testing::entries(fixture.trashFiles()), std::vector<std::string>{"Viewer.app"});
}

TEST(HelperDaemonTests, APendingPromptHoldsNeitherAnotherConnectionsMoveNorAGoneClient) {
  const MoveFixture fixture;
  fixture.addBundle("Viewer.app");
  DaemonHarness harness(fixture);
  // Files in this folder carry signals between the check script and the client, which run in
  // separate processes. Any user may create files in it, and the sticky bit keeps users from
  // removing each other's.
  const testing::TemporaryDirectory markers;
  ::chmod(markers.path().c_str(), 01777);
  // The first prompt stays open until the client lets it go; later ones answer at once.
  harness.polkit().setCheck("if mkdir '" + (markers / "first") + "' 2>/dev/null; then\n" +
                            "  while [ ! -e '" + (markers / "release") +
                            "' ]; do sleep 0.05; done\n" + "fi\nexit 0");
  testing::UnprivilegedChild::Prepared askingBeside([&]() -> std::string {
    // This connection stays open with its question unanswered while a second one goes through a
    // whole move.
    auto waiting = HelperConnection::open(harness.socketPath());
    const Bytes request = testing::requestBytes(fixture.request("Viewer.app"));
    if (!waiting || !waiting->hello(testing::validChallenge) || !waiting->sendAuthorize(request)) {
      return "the first connection cannot ask";
    }
    // Waits until the first check has made its folder. Creating a folder succeeds only once, so
    // from then on other checks find it present and answer at once; asking earlier could make the
    // second connection the one that hangs.
    for (int round = 0; round < 500 && ::access((markers / "first").c_str(), F_OK) != 0; ++round) {
      std::this_thread::sleep_for(10ms);
    }
    // Greets, asks and moves on a new connection. If the pending prompt blocked the daemon, this
    // call would not come back, because the prompt is released only afterwards.
    const std::string moved = moveBundle(harness.socketPath(), fixture, "Viewer.app");
    if (moved != "moved") {
      return "the other connection's move: " + moved;
    }
    // The file's existence is the signal, and its content does not matter. The script looks for it
    // every 0.05 s and then approves.
    const UniqueFd release(
        ::open((markers / "release").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    // The long wait must not have cost the first connection its answer.
    const auto reply = waiting->readAuthorizeReply();
    return reply && reply->grant ? "" : "the first prompt gave no grant";
  });
  testing::UnprivilegedChild::Prepared hangingUp([&]() -> std::string {
    auto connection = HelperConnection::open(harness.socketPath());
    if (!connection || !connection->hello(testing::validChallenge) ||
        !connection->sendAuthorize(
            testing::requestBytes({UUID(), fixture.applications() + "/Gone.app", {}, {}}))) {
      return "cannot ask";
    }
    // Gives the daemon time to open the prompt, so that the close meets a check already running.
    std::this_thread::sleep_for(200ms);
    connection->close();
    return {};
  });
  harness.start();
  EXPECT_TRUE(askingBeside.run());

  // A client that hangs up while its prompt is open closes the prompt; the helper turns idle.
  harness.polkit().setCheck("sleep 60");
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(hangingUp.run());
  for (int round = 0; round < 1000 && !harness.listener().lifecycle().exitDeadline(); ++round) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(harness.listener().lifecycle().exitDeadline().has_value());
  // The check alone would take 60 s, so turning idle within 8 s shows that the daemon did not wait
  // for it to end.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 8s);
}

// Opens connections from the same process until `count` are held and greets each: how many
// greetings were answered. The helper closes a connection it turns away, so its greeting is not.
std::string holdGreetedConnections(const std::string& socketPath, int count,
                                   std::vector<HelperConnection>& held, int& answered) {
  for (int index = 0; index < count; ++index) {
    auto connection = HelperConnection::open(socketPath);
    // A failed connection is an error of the test, while an unanswered greeting is an expected
    // outcome and only lowers the count.
    if (!connection) {
      return "cannot connect";
    }
    answered += connection->hello(testing::validChallenge) ? 1 : 0;
    // Keeps the connection beyond this call. Sessions that were answered go on counting towards
    // the limits, also for later calls that pass the same list.
    held.push_back(std::move(*connection));
  }
  return {};
}

// One session thread per held connection once made a user able to start threads until the
// helper's task limit stopped it and the failed start ended the helper with every session. A flood
// is turned away by the session limits, and where they are set above what the task limit leaves,
// by the thread starts that fail; either way the helper serves the next session.
TEST(HelperDaemonTests, AConnectionFloodUnderATaskLimitIsTurnedAwayAndTheHelperServesOn) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a task limit needs root";
  }
  struct Case {
    const char* name;
    std::uint64_t tasks;
    std::optional<DaemonSessionLimits> limits;  // else the helper's own
    int connections;
    std::function<bool(int answered)> expected;
    const char* expectation;
  };
  // In the first case the helper's own limits admit 3 of 300 connections from one user. In the
  // second the session limits are far out of reach, so the 16 tasks decide; as the helper's own
  // threads use some of them, fewer than 16 sessions can be answered.
  const std::vector<Case> cases = {
      {"the session limits", 32, std::nullopt, 300, [](int answered) { return answered == 3; },
       "3"},
      {"sessions whose threads cannot start", 16,
       DaemonSessionLimits{.total = 1000, .perUser = 1000}, 64,
       // Each session is a task of the helper beside its own threads.
       [](int answered) { return answered > 0 && answered < 16; }, "between 1 and 15"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::optional<testing::TaskLimit> limit = testing::TaskLimit::create(testCase.tasks);
    // Making the control group can fail even for root, for example in a container, and then the
    // test has nothing to measure.
    if (!limit) {
      GTEST_SKIP() << "no pids control group can be made here";
    }
    const MoveFixture fixture;
    fixture.addBundle("Viewer.app");
    DaemonHarness harness(fixture);
    if (testCase.limits) {
      harness.configuration.sessionLimits = *testCase.limits;
    }
    // The daemon gets a process of its own, which joins the limited group, so the limit does not
    // bind the test or its clients. As no daemon threads run in the test process, clients can be
    // forked after the start.
    harness.startInChildProcess([&] { return limit->join(); });

    EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
      // Holds all connections until the check of the count is over; closing them earlier would
      // free sessions during the flood.
      std::vector<HelperConnection> held;
      int answered = 0;
      if (std::string failed =
              holdGreetedConnections(harness.socketPath(), testCase.connections, held, answered);
          !failed.empty()) {
        return failed;
      }
      return testCase.expected(answered)
                 ? ""
                 : std::to_string(answered) + " greetings answered, not " + testCase.expectation;
    }));
    // Once the flood's sessions have ended, the same user moves a bundle.
    EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
      std::string moved;
      // The old sessions take a moment to end, so an unanswered greeting is tried again. Any other
      // answer ends the wait, since a bundle that has been moved cannot be moved a second time.
      const bool served = testing::eventually([&] {
        moved = moveBundle(harness.socketPath(), fixture, "Viewer.app");
        return moved != "no greeting";
      });
      return served && moved == "moved" ? "" : moved;
    }));
    // The same daemon process has to last until it is told to stop; an empty text means that it
    // reported no trouble.
    EXPECT_EQ(harness.stopChildProcess(), "");
    EXPECT_EQ(testing::entries(fixture.trashFiles()), std::vector<std::string>{"Viewer.app"});
  }
}

// The root helper runs with only the capabilities its unit leaves it, which are enough to check
// the client's program, move a bundle and a folder of opt into the user's Trash, and hand both to
// the user.
TEST(HelperDaemonTests, TheCapabilitiesOfTheServiceServeItsMoves) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "capabilities are dropped by root";
  }
  // Taken from the service's own definition, so the test follows it when the set changes. An empty
  // list would mean that nothing was read, hence the check that follows.
  const std::vector<std::string> capabilities = testing::serviceCapabilities();
  ASSERT_FALSE(capabilities.empty());
  const MoveFixture fixture;
  fixture.addBundle("Viewer.app");
  DaemonHarness harness(fixture);
  const std::string opt = harness.moveUnpackagedFolders(fixture);
  fixture.root().writeFile("opt/Toolbox/bin/toolbox", "#!/bin/sh\n");
  // The capabilities are dropped in the daemon's process only; the test itself keeps its rights to
  // prepare and inspect the folders.
  harness.startInChildProcess([&] { return testing::keepOnlyCapabilities(capabilities); });
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    std::string report;
    // The two paths cover both kinds of item, a bundle and an unpackaged folder, and a failure of
    // the first does not keep the second from being tried.
    for (const std::string& path : {fixture.applications() + "/Viewer.app", opt + "/Toolbox"}) {
      if (const std::string moved = moveItem(harness.socketPath(), path); moved != "moved") {
        report += path + ": " + moved + "; ";
      }
    }
    return report;
  }));
  EXPECT_EQ(harness.stopChildProcess(), "");
  EXPECT_EQ(testing::entries(fixture.trashFiles()),
            (std::vector<std::string>{"Toolbox", "Viewer.app"}));
  // Looks at a file two levels down, because handing over only the top folder would leave its
  // contents with their old owner.
  EXPECT_EQ(testing::statusOf(fixture.trashFiles() + "/Toolbox/bin/toolbox").owner,
            MoveFixture::user);
}

TEST(HelperDaemonTests, SessionsAreLimitedInAllAndForEachUser) {
  // A second user id next to the usual client's.
  constexpr uid_t otherUser = testing::UnprivilegedChild::uid - 1;
  const MoveFixture fixture;
  const std::string otherHome = fixture.root().makeFolder("other-home");
  // The home has to belong to its user, or the daemon would refuse this peer for that reason and
  // the limits would not be tested.
  ASSERT_EQ(::chown(otherHome.c_str(), otherUser, otherUser), 0);
  DaemonHarness harness(fixture);
  // The total is one above the limit for a user, so one user can never fill the helper and the two
  // limits can be told apart.
  harness.configuration.sessionLimits.total = 4;
  harness.configuration.sessionLimits.perUser = 3;
  harness.configuration.userLookup =
      [&](std::uint32_t uid) -> std::optional<UninstallHelperCaller::UserRecord> {
    if (uid == MoveFixture::user || uid == otherUser) {
      return UninstallHelperCaller::UserRecord{uid, uid == otherUser ? otherHome : fixture.home()};
    }
    return std::nullopt;
  };
  // The kernel records the connecting process's effective user with each connection, so one
  // client process connects as either user in turn.
  testing::PreparedForkedCheck client(
      [] { return std::string(); },
      [&]() -> std::string {
        // Shared by the three rounds below, so the sessions of earlier rounds stay open and count
        // in the later ones.
        std::vector<HelperConnection> held;
        std::string report;
        const auto greetAs = [&](uid_t user, int count, int expected, const char* what) {
          int answered = 0;
          // Returns to root first, because a process whose effective user is unprivileged may not
          // switch to another unprivileged user. The real user id stays root throughout, which
          // makes the way back possible.
          if (::seteuid(0) != 0 || ::seteuid(user) != 0) {
            report += "cannot become user " + std::to_string(user) + "; ";
            return;
          }
          if (std::string failed =
                  holdGreetedConnections(harness.socketPath(), count, held, answered);
              !failed.empty() || answered != expected) {
            report += std::string(what) + ": " + std::to_string(answered) + " answered; ";
          }
        };
        // With limits of 3 and 4, the first user gets 3 of 4 connections. The other user's first
        // connection fills the total of 4, and its second is turned away although that user holds
        // only one.
        greetAs(MoveFixture::user, 4, 3, "a user beyond its limit");
        greetAs(otherUser, 1, 1, "another user while the first is at its limit");
        greetAs(otherUser, 1, 0, "a session beyond the limit of all users");
        return report;
      });
  harness.start();
  const testing::ForkedCheckResult checked = client.run();
  EXPECT_TRUE(checked.passed) << checked.report;
}

TEST(HelperDaemonTests, ASessionEndsAtItsLifetimeHoweverOftenItGreets) {
  const MoveFixture fixture;
  DaemonHarness harness(fixture);
  harness.configuration.sessionLimits.lifetime = std::chrono::minutes(10);
  testing::UnprivilegedChild::Prepared client([&]() -> std::string {
    auto connection = HelperConnection::open(harness.socketPath());
    if (!connection || !connection->hello(testing::validChallenge)) {
      return "no greeting";
    }
    // At 9 minutes a greeting is still answered. One more minute reaches the limit of 10, counted
    // from the start of the session, so the greeting in between did not extend it.
    harness.clock().advance(std::chrono::minutes(9));
    if (!connection->hello(testing::validChallenge)) {
      return "no greeting within the lifetime";
    }
    harness.clock().advance(std::chrono::minutes(1));
    return connection->hello(testing::validChallenge) ? "a greeting after the lifetime" : "";
  });
  harness.start();
  EXPECT_TRUE(client.run());
}

TEST(HelperDaemonTests, AnIdleDaemonEndsByItself) {
  const MoveFixture fixture;
  DaemonHarness harness(fixture);
  testing::UnprivilegedChild::Prepared client =
      clientOfRows(harness, fixture, {{"one greeting", {{Step::hello, "identity"}}}});
  harness.start();
  EXPECT_TRUE(client.run());
  // The connection's close reaches the daemon after the client has gone.
  for (int round = 0; round < 500 && !harness.listener().lifecycle().exitDeadline(); ++round) {
    std::this_thread::sleep_for(10ms);
  }
  // The deadline is set, but the daemon's clock has not moved, so no exit may follow yet.
  ASSERT_FALSE(harness.waitForIdleExit(50ms));
  harness.clock().advance(29s);
  // The waits are in real time, while the deadline follows the harness's clock. At 29 s the daemon
  // gets 1.5 s to end too early, and at 30 s up to 3 s to notice that the time has come.
  EXPECT_FALSE(harness.waitForIdleExit(1500ms));
  harness.clock().advance(1s);
  EXPECT_TRUE(harness.waitForIdleExit(3s));
  EXPECT_TRUE(harness.listener().lifecycle().isExiting());
}

TEST(HelperDaemonTests, AHelperNotStartedAsRootSaysSoAndEnds) {
  // Runs the real program as an unprivileged user, without the harness. It must end by itself with
  // status 1 and print only the error code on one line.
  const auto started =
      testing::runCommand({CORVANE_UNINSTALL_HELPER_PROGRAM}, {}, testing::UnprivilegedChild::uid);
  EXPECT_EQ(started.status, 1);
  EXPECT_EQ(started.output, "uninstall_helper_root_required\n");
}

}  // namespace
}  // namespace corvane
