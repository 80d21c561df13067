// How greeting outcomes lead to retries, pauses, a registration cycle and the final code.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <UninstallHelperClient/VerifiedSessionPolicy.hpp>

namespace corvane {
namespace {

using HandshakeError = HelperSession::HandshakeError;
using Kind = HandshakeError::Kind;
namespace Policy = VerifiedSessionPolicy;

// An attempt that succeeds, or fails as given.
using Attempt = std::optional<Policy::AttemptError>;

// An empty optional is the good result, so a set Attempt in PolicyRun means that the greeting
// failed.
const Attempt greeted = std::nullopt;
// The last member is true for this error and for the reset, which the rows expect to be tried
// again after a pause; denied is of the same kind but has false, and goes straight to the
// reinstall.
const Attempt refusedAtConnect = HandshakeError{Kind::connectionFailure, {}, ECONNREFUSED, true};
const Attempt reset = HandshakeError{Kind::connectionFailure, {}, ECONNRESET, true};
const Attempt denied = HandshakeError{Kind::connectionFailure, {}, EACCES, false};
const Attempt olderHelper =
    HandshakeError{Kind::protocolMismatch, "uninstall_helper_update_required", 0, false};
const Attempt wrongChallenge =
    HandshakeError{Kind::protocolMismatch, "uninstall_helper_signature_invalid", 0, false};
const Attempt timedOut = HandshakeError{Kind::timedOut, {}, 0, false};
const Attempt invalidated = HandshakeError{Kind::invalidated, {}, 0, false};
// Carries a HelperClientError where the others carry a HandshakeError; its code is expected back
// with no pause and no reinstall.
const Attempt sessionFailed = Policy::AttemptError(
    HelperClientError(UninstallHelperFailure{"uninstall_helper_configuration_missing"}));

struct PolicyRow {
  const char* name;
  // Used up from the front; once they run out, further greetings succeed. A surplus greeting after
  // two olderHelper entries would thus turn the outcome into "session".
  std::vector<Attempt> attempts;
  std::vector<std::string> steps;  // what ran, in order
  std::string outcome;             // "session" or the failure's code
};

// Flattens an outcome to one text that a row can state. Cancellation is asked about first because
// std::get throws when the variant holds another alternative.
std::string describe(const HelperClientExpected<int>& outcome) {
  if (outcome) {
    return "session";
  }
  if (isCancellation(outcome.error())) {
    return "cancelled";
  }
  return std::get<UninstallHelperFailure>(outcome.error()).code;
}

// The lambdas from policySteps hold this, so a run must stay in place until establish returns. The
// tests fill it with designated initializers, which have to follow the order of the members.
struct PolicyRun {
  std::deque<Attempt> attempts;
  std::vector<std::string> steps;
  HelperClientExpected<void> prepared;
  HelperClientExpected<void> reinstalled;
  std::stop_source stop;
  bool cancelInSleep = false;

  Policy::Steps<int> policySteps() {
    return Policy::Steps<int>{
        .prepare =
            [this] {
              // Logged before answering, so that a step that fails still shows in the list.
              steps.emplace_back("prepare");
              return prepared;
            },
        .openAndGreet = [this]() -> Expected<int, Policy::AttemptError> {
          steps.emplace_back("greet");
          // A copy, not a reference, since pop_front below destroys the element.
          const Attempt attempt = attempts.empty() ? greeted : attempts.front();
          if (!attempts.empty()) {
            attempts.pop_front();
          }
          if (attempt) {
            return Unexpected(*attempt);
          }
          // The number carries no meaning; describe looks only at whether there is a value.
          return 1;
        },
        .reinstall =
            [this] {
              steps.emplace_back("reinstall");
              return reinstalled;
            },
        .sleepMilliseconds =
            [this](std::uint64_t milliseconds) {
              steps.emplace_back("sleep " + std::to_string(milliseconds));
              if (cancelInSleep) {
                // The stop is requested before the pause answers false, so the token already
                // agrees with that answer when establish goes on.
                stop.request_stop();
                return false;
              }
              return true;
            },
    };
  }

  std::string establish() { return describe(Policy::establish(policySteps(), stop.get_token())); }
};

TEST(VerifiedSessionPolicyTests, AttemptOutcomesLeadToRetriesPausesACycleAndACode) {
  // The longest row uses up five resets: two greetings around a pause of 150, the reinstall, then
  // three greetings with pauses of 150 and 300 between them. A repeated mismatch ends with its own
  // code, while time-outs, invalidation and lasting connection failures end as unavailable.
  const std::vector<PolicyRow> rows = {
      {"greeted at once", {greeted}, {"prepare", "greet"}, "session"},
      {"a refused connection, then greeted",
       {refusedAtConnect, greeted},
       {"prepare", "greet", "sleep 150", "greet"},
       "session"},
      {"two transient failures: one cycle",
       {reset, reset, greeted},
       {"prepare", "greet", "sleep 150", "greet", "reinstall", "greet"},
       "session"},
      {"another connection error goes straight to the cycle",
       {denied, greeted},
       {"prepare", "greet", "reinstall", "greet"},
       "session"},
      {"an older helper twice",
       {olderHelper, olderHelper},
       {"prepare", "greet", "reinstall", "greet"},
       "uninstall_helper_update_required"},
      {"a wrong challenge twice",
       {wrongChallenge, wrongChallenge},
       {"prepare", "greet", "reinstall", "greet"},
       "uninstall_helper_signature_invalid"},
      {"time-outs are not retried within a phase",
       {timedOut, timedOut},
       {"prepare", "greet", "reinstall", "greet"},
       "uninstall_helper_unavailable"},
      {"invalidated",
       {invalidated, invalidated},
       {"prepare", "greet", "reinstall", "greet"},
       "uninstall_helper_unavailable"},
      {"transient failures throughout",
       {reset, reset, reset, reset, reset},
       {"prepare", "greet", "sleep 150", "greet", "reinstall", "greet", "sleep 150", "greet",
        "sleep 300", "greet"},
       "uninstall_helper_unavailable"},
      {"a transient failure after the cycle, then greeted",
       {olderHelper, reset, greeted},
       {"prepare", "greet", "reinstall", "greet", "sleep 150", "greet"},
       "session"},
      {"a failure of the session itself is passed on",
       {sessionFailed},
       {"prepare", "greet"},
       "uninstall_helper_configuration_missing"},
  };
  for (const PolicyRow& row : rows) {
    // A new run for each row, because attempts are consumed and steps pile up.
    PolicyRun run{.attempts = {row.attempts.begin(), row.attempts.end()}};
    EXPECT_EQ(run.establish(), row.outcome) << row.name;
    EXPECT_EQ(run.steps, row.steps) << row.name;
  }
}

TEST(VerifiedSessionPolicyTests, FailedStepsAndCancellationEndItWithoutFurtherSteps) {
  // No attempts are scripted, so a greeting would succeed; the code returned shows that the failed
  // prepare ended the run.
  PolicyRun notApproved{.prepared = helperFailure("uninstall_helper_approval_required")};
  EXPECT_EQ(notApproved.establish(), "uninstall_helper_approval_required");
  EXPECT_EQ(notApproved.steps, std::vector<std::string>{"prepare"});

  PolicyRun failedCycle{.attempts = {olderHelper},
                        .reinstalled = helperFailure("uninstall_helper_registration_failed")};
  EXPECT_EQ(failedCycle.establish(), "uninstall_helper_registration_failed");
  EXPECT_EQ(failedCycle.steps, (std::vector<std::string>{"prepare", "greet", "reinstall"}));

  // A second greeting would succeed after this one reset, so "cancelled" shows that the pause
  // ended the run.
  PolicyRun cancelledInPause{.attempts = {reset}, .cancelInSleep = true};
  EXPECT_EQ(cancelledInPause.establish(), "cancelled");
  EXPECT_EQ(cancelledInPause.steps, (std::vector<std::string>{"prepare", "greet", "sleep 150"}));

  PolicyRun cancelledBefore;
  // Prepare still runs although the stop came first; the cancellation takes effect before the
  // first greeting.
  cancelledBefore.stop.request_stop();
  EXPECT_EQ(cancelledBefore.establish(), "cancelled");
  EXPECT_EQ(cancelledBefore.steps, std::vector<std::string>{"prepare"});
}

}  // namespace
}  // namespace corvane
