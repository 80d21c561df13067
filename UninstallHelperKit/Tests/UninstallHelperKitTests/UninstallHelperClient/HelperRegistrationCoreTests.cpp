// The registration's decisions over a scripted service: which calls and dialogs each start status
// leads to, what is stored afterwards, the retries and a cancelled wait.
#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <UninstallHelperClient/HelperRegistrationCore.hpp>

namespace corvane {
namespace {

using ServiceStatus = HelperService::Status;
using Error = HelperService::Error;
namespace Core = HelperRegistrationCore;

// Short substitutes for real fingerprints. The tests need only that the two differ.
const std::string current = "v1:current";
const std::string older = "v1:older";

// A service whose status moves as its calls say; every call and dialog is recorded.
struct Script {
  // Starting value for a test; the register and unregister calls and a confirmed approval dialog
  // move it from there.
  ServiceStatus status = ServiceStatus::notRegistered;
  // Each registration call: its error and the status after it. Past the end: no error, the status
  // becomes enabled.
  std::deque<std::pair<std::optional<Error>, ServiceStatus>> registrations;
  // Returned by unregistering, which sets the status to notRegistered even when it reports this
  // error.
  std::optional<Error> unregisterError;
  bool enableAnswer = true;
  bool approvalAnswer = true;
  // The status once the approval dialog is confirmed. Setting it to requiresApproval plays a user
  // who confirms without having approved.
  ServiceStatus afterApproval = ServiceStatus::enabled;
  // The fingerprint on record, nullopt for none. Saving overwrites it, so after a run it shows
  // what the core left behind.
  std::optional<std::string> stored;
  std::vector<std::string> calls;

  // The callbacks capture `this`, so the script must stay where it is and outlive the returned
  // effects. Tests therefore call this on a local script and not on a temporary.
  Core::Effects effects(bool configuration = true,
                        std::optional<std::string> fingerprint = current) {
    Core::Effects effects;
    // Status reads are recorded too, so the expected call lists also fix how often and when the
    // core looks.
    effects.service.status = [this] {
      calls.emplace_back("status");
      return status;
    };
    effects.service.registerService = [this]() -> HelperService::Outcome {
      calls.emplace_back("register");
      // Used when the queue is empty: the call succeeds and the service is enabled.
      std::pair<std::optional<Error>, ServiceStatus> next{std::nullopt, ServiceStatus::enabled};
      if (!registrations.empty()) {
        next = registrations.front();
        registrations.pop_front();
      }
      // Set before the error is returned, so a script can describe a call that fails and still
      // changes the status.
      status = next.second;
      if (next.first) {
        return Unexpected(*next.first);
      }
      return {};
    };
    effects.service.unregisterService = [this]() -> HelperService::Outcome {
      calls.emplace_back("unregister");
      status = ServiceStatus::notRegistered;
      if (unregisterError) {
        return Unexpected(*unregisterError);
      }
      return {};
    };
    effects.configurationAvailable = configuration;
    effects.currentFingerprint = std::move(fingerprint);
    // A copy taken now. Saves made during the run change `stored` but not this field.
    effects.storedFingerprint = stored;
    effects.saveFingerprint = [this](const std::optional<std::string>& fingerprint) {
      // Saves are not added to `calls`; tests check them through the final value of `stored`.
      stored = fingerprint;
    };
    // Three waits of no length, so tests do not sleep. With the first attempt they allow four
    // registrations, which is why failing scripts queue four entries.
    effects.retryDelaysMs = {0, 0, 0};
    effects.confirmEnable = [this] {
      calls.emplace_back("enable dialog");
      return enableAnswer;
    };
    effects.confirmApproval = [this] {
      calls.emplace_back("approval dialog");
      // A declined dialog leaves the status as it was.
      if (approvalAnswer) {
        status = afterApproval;
      }
      return approvalAnswer;
    };
    return effects;
  }
};

const Error refused{"systemctl", 1};

// Turns an outcome into one comparable word or code. Cancellation is tested first because it is
// not an UninstallHelperFailure, and `std::get` throws when the variant holds something else.
std::string codeOf(const HelperClientExpected<void>& outcome) {
  if (outcome) {
    return "success";
  }
  if (isCancellation(outcome.error())) {
    return "cancelled";
  }
  return std::get<UninstallHelperFailure>(outcome.error()).code;
}

// One start situation with the calls, outcome and stored fingerprint expected after the run. The
// synchronization test leaves `outcome` empty and does not check it.
struct RegistrationRow {
  const char* name;
  Script script;
  std::vector<std::string> calls;
  std::string outcome;
  std::optional<std::string> stored;
};

// A script that differs from the defaults only in its start status and stored fingerprint.
Script starting(ServiceStatus status, std::optional<std::string> stored = std::nullopt) {
  Script script;
  script.status = status;
  script.stored = std::move(stored);
  return script;
}

template <typename Change>
Script with(Script script, Change change) {
  // Works on its own copy, so a row can be adjusted inside the table's initializer without
  // touching another row.
  change(script);
  return script;
}

// The enable dialog comes up when the service is not registered or not found, the approval dialog
// when approval is required. An enabled service of another build is cycled without asking. The
// stored fingerprint becomes the current one on success.
TEST(HelperRegistrationCoreTests, PreparationLeadsEachStartStatusToItsCallsDialogsAndStore) {
  const std::vector<RegistrationRow> rows = {
      {"not registered, enabled on consent",
       starting(ServiceStatus::notRegistered),
       {"status", "enable dialog", "register", "status"},
       "success",
       current},
      {"not found, declined",
       with(starting(ServiceStatus::notFound, older), [](Script& s) { s.enableAnswer = false; }),
       {"status", "enable dialog"},
       "uninstall_authorization_cancelled",
       older},
      {"not registered, the one registration fails",
       with(starting(ServiceStatus::notRegistered, older),
            [](Script& s) {
              // After consent there is a single attempt: one "register" in the list and no
              // retries. The earlier fingerprint is left in place.
              s.registrations = {{refused, ServiceStatus::notRegistered}};
            }),
       {"status", "enable dialog", "register", "status"},
       "uninstall_helper_registration_failed",
       older},
      {"not registered, a failing call that still enabled it",
       with(starting(ServiceStatus::notRegistered),
            [](Script& s) {
              // The status after the call decides, not its error. It reads enabled, so preparation
              // succeeds and the current fingerprint is stored, at the cost of one more status
              // read than in the first row.
              s.registrations = {{refused, ServiceStatus::enabled}};
            }),
       {"status", "enable dialog", "register", "status", "status"},
       "success",
       current},
      {"not registered, then approval",
       with(starting(ServiceStatus::notRegistered),
            [](Script& s) {
              // The call itself succeeds, but the status asks for approval. The dialog follows,
              // confirming it moves the status to enabled, and the status read after it lets
              // preparation succeed.
              s.registrations = {{std::nullopt, ServiceStatus::requiresApproval}};
            }),
       {"status", "enable dialog", "register", "status", "approval dialog", "status"},
       "success",
       current},
      {"approval declined",
       with(starting(ServiceStatus::requiresApproval, older),
            [](Script& s) { s.approvalAnswer = false; }),
       {"status", "approval dialog"},
       "uninstall_authorization_cancelled",
       older},
      {"approval confirmed but still required",
       with(starting(ServiceStatus::requiresApproval, older),
            [](Script& s) { s.afterApproval = ServiceStatus::requiresApproval; }),
       {"status", "approval dialog", "status"},
       "uninstall_helper_approval_required",
       std::nullopt},
      {"enabled and current",
       starting(ServiceStatus::enabled, current),
       {"status"},
       "success",
       current},
      {"enabled, another build: cycled",
       starting(ServiceStatus::enabled, older),
       {"status", "unregister", "register", "status", "status"},
       "success",
       current},
      {"enabled, nothing stored, every registration fails",
       with(starting(ServiceStatus::enabled),
            [](Script& s) {
              // A failed unregister does not end the cycle; registration is still attempted.
              s.unregisterError = refused;
              // One entry for each allowed attempt. With fewer, the script would fall back to its
              // default, enable the service and end in success. Each attempt is followed by a
              // status read, and one more read comes after the last.
              s.registrations.assign(4, {refused, ServiceStatus::notRegistered});
            }),
       {"status", "unregister", "register", "status", "register", "status", "register", "status",
        "register", "status", "status"},
       "uninstall_helper_registration_failed",
       std::nullopt},
      {"another status",
       starting(ServiceStatus::other, older),
       {"status"},
       "uninstall_helper_registration_failed",
       std::nullopt},
  };
  for (const RegistrationRow& row : rows) {
    // The row is const and the callbacks write to the script they belong to, so each run gets its
    // own copy.
    Script script = row.script;
    const std::string outcome = codeOf(Core::prepareRegistration(script.effects()));
    EXPECT_EQ(outcome, row.outcome) << row.name;
    EXPECT_EQ(script.calls, row.calls) << row.name;
    EXPECT_EQ(script.stored, row.stored) << row.name;
  }

  // Enabled and current, which would otherwise succeed, so the refusal comes from the
  // configuration alone.
  Script unavailable = starting(ServiceStatus::enabled, current);
  EXPECT_EQ(codeOf(Core::prepareRegistration(unavailable.effects(false))),
            "uninstall_helper_configuration_missing");
  // The configuration is checked first: not even the status is read without it.
  EXPECT_TRUE(unavailable.calls.empty());
}

// Synchronization shows no dialog in any row. A service that is not registered or not found loses
// its stored fingerprint, while one awaiting approval or in another status keeps it. Preparation
// differs there: it clears the fingerprint for another status.
TEST(HelperRegistrationCoreTests, SynchronizationRefreshesOnlyAnEnabledRegistrationOfAnotherBuild) {
  const std::vector<RegistrationRow> rows = {
      {"enabled and current", starting(ServiceStatus::enabled, current), {"status"}, "", current},
      {"enabled, another build",
       starting(ServiceStatus::enabled, older),
       {"status", "unregister", "register", "status", "status"},
       "",
       current},
      {"enabled, the refresh leaves it unregistered",
       with(starting(ServiceStatus::enabled, older),
            [](Script& s) {
              // These calls report no error yet never enable the service. All four attempts are
              // used, and nothing stays stored, so the old build is not taken for a registered
              // one.
              s.registrations.assign(4, {std::nullopt, ServiceStatus::notRegistered});
            }),
       {"status", "unregister", "register", "status", "register", "status", "register", "status",
        "register", "status", "status"},
       "",
       std::nullopt},
      {"awaiting approval",
       starting(ServiceStatus::requiresApproval, older),
       {"status"},
       "",
       older},
      {"not registered",
       starting(ServiceStatus::notRegistered, older),
       {"status"},
       "",
       std::nullopt},
      {"not found", starting(ServiceStatus::notFound, older), {"status"}, "", std::nullopt},
      {"another status", starting(ServiceStatus::other, older), {"status"}, "", older},
  };
  for (const RegistrationRow& row : rows) {
    Script script = row.script;
    Core::synchronizeEnabledRegistration(script.effects());
    EXPECT_EQ(script.calls, row.calls) << row.name;
    EXPECT_EQ(script.stored, row.stored) << row.name;
  }
  // First round: no configuration, though a fingerprint is given. Second round: a configuration
  // without a fingerprint. Either one is enough to clear the stored value without a single call to
  // the service.
  for (const bool configuration : {false, true}) {
    Script unusable = starting(ServiceStatus::enabled, current);
    Core::synchronizeEnabledRegistration(
        unusable.effects(configuration, configuration ? std::nullopt : std::optional(current)));
    EXPECT_TRUE(unusable.calls.empty());
    EXPECT_EQ(unusable.stored, std::nullopt);
  }
}

// Reinstalling does not read the status before it unregisters, and it cycles even a current build.
// There is no enable dialog; approval is still asked for when the new registration requires it.
TEST(HelperRegistrationCoreTests, ReinstallationCyclesWhateverTheStatusAndAsksOnlyForApproval) {
  const std::vector<RegistrationRow> rows = {
      {"enabled",
       starting(ServiceStatus::enabled, current),
       {"unregister", "register", "status", "status"},
       "success",
       current},
      {"approval required, then enabled",
       with(starting(ServiceStatus::enabled, current),
            [](Script& s) {
              // One queued entry is enough because the retries stop at requiresApproval. Another
              // attempt would show as a second "register" and take the script's default, enabled.
              s.registrations = {{std::nullopt, ServiceStatus::requiresApproval}};
            }),
       {"unregister", "register", "status", "status", "approval dialog", "status"},
       "success",
       current},
      {"approval declined",
       with(starting(ServiceStatus::enabled, current),
            [](Script& s) {
              s.registrations = {{std::nullopt, ServiceStatus::requiresApproval}};
              // The cycle has already removed the old registration and its fingerprint, so
              // declining leaves nothing stored, unlike a declined approval during preparation.
              s.approvalAnswer = false;
            }),
       {"unregister", "register", "status", "status", "approval dialog"},
       "uninstall_authorization_cancelled",
       std::nullopt},
      {"every registration fails",
       with(starting(ServiceStatus::enabled, current),
            [](Script& s) {
              // A status of `other` after a failed attempt does not stop the retries either; all
              // four are made.
              s.registrations.assign(4, {refused, ServiceStatus::other});
            }),
       {"unregister", "register", "status", "register", "status", "register", "status", "register",
        "status", "status"},
       "uninstall_helper_registration_failed",
       std::nullopt},
  };
  for (const RegistrationRow& row : rows) {
    Script script = row.script;
    EXPECT_EQ(codeOf(Core::reinstallRegistration(script.effects())), row.outcome) << row.name;
    EXPECT_EQ(script.calls, row.calls) << row.name;
    EXPECT_EQ(script.stored, row.stored) << row.name;
  }
}

TEST(HelperRegistrationCoreTests, RetriesStopAtTheFirstEnabledStatusOrEndWithTheLastError) {
  Script once = starting(ServiceStatus::notRegistered);
  // The first call reports an error but leaves the service enabled.
  once.registrations = {{refused, ServiceStatus::enabled}};
  // An empty result means there is no error to report. The error of the call that enabled the
  // service is dropped, and no second attempt is made.
  EXPECT_EQ(Core::registerWithRetries(once.effects()), Core::RetryOutcome(std::monostate{}));
  EXPECT_EQ(once.calls, (std::vector<std::string>{"register", "status"}));

  Script failing = starting(ServiceStatus::notRegistered);
  // Numbers the errors 1 to 4, so that the result shows which attempt it came from.
  for (long code = 1; code <= 4; ++code) {
    failing.registrations.emplace_back(Error{"systemctl", code}, ServiceStatus::notRegistered);
  }
  // Code 4 belongs to the fourth and last attempt; the errors before it are not kept.
  EXPECT_EQ(Core::registerWithRetries(failing.effects()),
            Core::RetryOutcome(Error{"systemctl", 4}));
  EXPECT_EQ(std::count(failing.calls.begin(), failing.calls.end(), "register"), 4);

  // Calls that return normally without enabling it: no error to report.
  Script quiet = starting(ServiceStatus::notRegistered);
  quiet.registrations.assign(4, {std::nullopt, ServiceStatus::notRegistered});
  EXPECT_EQ(Core::registerWithRetries(quiet.effects()), Core::RetryOutcome(std::monostate{}));
  EXPECT_EQ(std::count(quiet.calls.begin(), quiet.calls.end(), "register"), 4);
}

TEST(HelperRegistrationCoreTests, CancellingDuringARetryWaitEndsThePreparationAtOnce) {
  // Enabled with another build stored, which leads preparation into the cycle and so to the
  // retries.
  Script script = starting(ServiceStatus::enabled, older);
  // The first attempt has to fail, since the wait happens between attempts.
  script.registrations.assign(4, {refused, ServiceStatus::notRegistered});
  std::stop_source stop;
  Core::Effects effects = script.effects();
  // Three waits of ten seconds, 30 seconds in all if nothing interrupts them.
  effects.retryDelaysMs = {10'000, 10'000, 10'000};
  effects.stop = stop.get_token();
  // Declared after `stop`, so it is joined before the stop source it refers to is destroyed.
  std::jthread canceller([&stop] {
    // Leaves the preparation time to make its first attempt and start waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(codeOf(Core::prepareRegistration(effects)), "cancelled");
  // Five seconds is less than one full wait, so this holds only if the wait was cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // No further attempt is made once the wait has been cancelled.
  EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "register"), 1);
  // The cycle had removed the stored build before it registered.
  EXPECT_EQ(script.stored, std::nullopt);
}

}  // namespace
}  // namespace corvane
