/*
 * Drives the checks that stand between a client's request and a move, with fakes in place of
 * pkaction and pkcheck. The action's definition is compared with the installed one first; then
 * pkcheck's exit status becomes an approval or an error code, and an issued grant is matched
 * against the bytes, request and time handed back with it. The fakes keep the last definition and
 * check they were given, so a test sets them before the call they are meant for, and the order of
 * those steps matters.
 */
#include <chrono>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <UninstallHelperIPC/UninstallHelperAuthorization.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

#include "PolkitFakes.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Grant = UninstallAuthorizationGrant;

const UninstallHelperEndpoint actionEndpoint = UninstallHelperTrust::endpoint(false);
// Written out instead of read from the endpoint, so an endpoint that names another action makes
// these tests fail.
const std::string action = "zir.oruziru.rod.uninstall.trash.v2";

// Turns success into an empty string, so one comparison covers both the passing cases and the
// exact code of a refusal.
std::string codeOf(const UninstallHelperAuthorization::HelperExpected& outcome) {
  return outcome ? "" : outcome.error().code;
}

// Runs each pkaction output through the text comparison and then through the whole check that
// starts the tool. The second must give the policy code for every refusal, whether the text or the
// exit status is at fault.
TEST(UninstallHelperAuthorizationTests, OnlyTheInstalledDefinitionOfTheActionPasses) {
  struct Case {
    const char* name;
    std::string output;
    int status = 0;
    bool expected = false;
  };
  // Cases that leave out the last two members have status 0 and expect a refusal. A definition
  // stricter or looser than the installed one is refused alike. With auth_admin_keep polkit would
  // remember an approval for a while, so a later request could pass without a new prompt.
  const std::vector<Case> cases = {
      {"as installed", testing::pkactionOutput(action), 0, true},
      {"annotations after it", testing::pkactionOutput(action) + "  annotation:        a -> b\n", 0,
       true},
      {"active sessions kept", testing::pkactionOutput(action, "no", "no", "auth_admin_keep")},
      {"active sessions without a password", testing::pkactionOutput(action, "no", "no", "yes")},
      {"any session asks", testing::pkactionOutput(action, "auth_admin", "no", "auth_admin")},
      {"inactive sessions ask", testing::pkactionOutput(action, "no", "auth_self", "auth_admin")},
      {"another action", testing::pkactionOutput("org.example.other")},
      {"a setting twice", testing::pkactionOutput(action) + "  implicit active:   auth_admin\n"},
      {"a setting missing",
       action + ":\n  implicit any:      no\n  implicit active:   auth_admin\n"},
      {"no such action", "", 1},
      {"a failing pkaction", testing::pkactionOutput(action), 1},
  };
  const testing::PolkitFakes fakes(actionEndpoint);
  for (const Case& testCase : cases) {
    // The comparison sees only text and knows nothing of exit statuses. The failing pkaction
    // prints the right definition and is still refused, which only the full check below can show.
    if (testCase.status == 0) {
      EXPECT_EQ(UninstallHelperAuthorization::isExpectedDefinition(testCase.output, action),
                testCase.expected)
          << testCase.name;
    }
    fakes.setDefinition(testCase.output, testCase.status);
    EXPECT_EQ(codeOf(UninstallHelperAuthorization::requireExpectedDefinition(actionEndpoint,
                                                                             fakes.tools())),
              testCase.expected ? "" : "uninstall_helper_authorization_policy_invalid")
        << testCase.name;
  }
  // A pkaction that cannot be started counts as a wrong definition: the check needs a positive
  // answer and does not pass for lack of one.
  UninstallHelperAuthorization::Tools missing = fakes.tools();
  missing.pkactionPath = "/nonexistent/pkaction";
  EXPECT_EQ(
      codeOf(UninstallHelperAuthorization::requireExpectedDefinition(actionEndpoint, missing)),
      "uninstall_helper_authorization_policy_invalid");
}

TEST(UninstallHelperAuthorizationTests, TheHelperStartsOnlyAsRootWithTheInstalledAction) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root";
  }
  // New fakes answer with the installed definition until setDefinition replaces it, so the first
  // call below passes without any setup.
  const testing::PolkitFakes fakes(actionEndpoint);
  EXPECT_EQ(
      codeOf(UninstallHelperAuthorization::ensureRightDefinition(actionEndpoint, fakes.tools())),
      "");
  fakes.setDefinition(testing::pkactionOutput(action, "no", "no", "yes"));
  EXPECT_EQ(
      codeOf(UninstallHelperAuthorization::ensureRightDefinition(actionEndpoint, fakes.tools())),
      "uninstall_helper_authorization_policy_invalid");
}

// The grant's bytes, the approved request, the age and the action's definition must all hold
// together. Each refused case in the table changes one of the first three from a combination that
// passes, and the last check changes the definition.
TEST(UninstallHelperAuthorizationTests, AMoveMustHandBackThisConnectionsFreshGrantForItsRequest) {
  const testing::PolkitFakes fakes(actionEndpoint);
  // The time is an argument, so a grant can be given an exact age without waiting or reading a
  // clock.
  const Clock::Instant issued = 1000s;
  const Grant::Bytes approved{'{', '"', 'a', '"', '}'};
  const Grant::Bytes anotherRequest{'{', '"', 'b', '"', '}'};
  const std::optional<Grant> grant = Grant::issue(issued, approved);
  ASSERT_TRUE(grant.has_value());
  ASSERT_EQ(grant->externalForm.size(), 32u);
  Grant::Bytes other = grant->externalForm;
  // One flipped bit in the last of the 32 bytes: a comparison that looked only at the beginning
  // would still accept it.
  other[31] ^= 1;
  Grant::Bytes longer = grant->externalForm;
  // The first 32 bytes are right and one more follows, so the length has to be compared as well.
  longer.push_back(0);

  struct Case {
    const char* name;
    Grant::Bytes form;
    Grant::Bytes request;
    // An empty grant stands for a connection on which none was issued. The form alone, though once
    // valid, is then worth nothing.
    std::optional<Grant> grant;
    Clock::Instant now;
    std::string expectedCode;
  };
  // The lifetime excludes its end. Issued at 1000 s, the grant passes at 1029.999 s and has
  // expired at 1030 s exactly. Age has a code of its own, while a wrong form, a wrong request and
  // a missing grant share one.
  const std::vector<Case> cases = {
      {"its own grant at once", grant->externalForm, approved, grant, issued, ""},
      {"its own grant just under 30 s", grant->externalForm, approved, grant, issued + 30s - 1ms,
       ""},
      {"a grant 30 s old", grant->externalForm, approved, grant, issued + 30s,
       "uninstall_helper_authorization_expired"},
      {"another grant", other, approved, grant, issued, "uninstall_helper_authorization_invalid"},
      {"its own grant with another request", grant->externalForm, anotherRequest, grant, issued,
       "uninstall_helper_authorization_invalid"},
      {"no grant issued", grant->externalForm, approved, std::nullopt, issued,
       "uninstall_helper_authorization_invalid"},
      {"an empty form", {}, approved, grant, issued, "uninstall_helper_authorization_invalid"},
      {"33 bytes", longer, approved, grant, issued, "uninstall_helper_authorization_invalid"},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(codeOf(UninstallHelperAuthorization::verifyExternalForm(
                  testCase.form, testCase.request, testCase.grant, testCase.now, actionEndpoint,
                  fakes.tools())),
              testCase.expectedCode)
        << testCase.name;
  }
  // The action changed since the approval: nothing is honoured.
  fakes.setDefinition(testing::pkactionOutput(action, "yes", "yes", "yes"));
  // The same arguments passed in the first case of the table, so only the changed definition can
  // cause this refusal: verifyExternalForm looks at it again for every move.
  EXPECT_EQ(codeOf(UninstallHelperAuthorization::verifyExternalForm(
                grant->externalForm, approved, grant, issued, actionEndpoint, fakes.tools())),
            "uninstall_helper_authorization_policy_invalid");
}

TEST(UninstallHelperAuthorizationTests, TheApplicationIsNamedByItsFolderWithoutTheBundleExtension) {
  using UninstallHelperAuthorization::Application;
  EXPECT_EQ(Application::at("/Applications/Viewer.app"),
            (Application{"Viewer", "/Applications/Viewer.app"}));
  EXPECT_EQ(Application::at("/opt/viewer"), (Application{"viewer", "/opt/viewer"}));
  // Taking the extension off here would leave an empty name, so the folder's name is kept whole.
  EXPECT_EQ(Application::at("/Applications/.app"), (Application{".app", "/Applications/.app"}));
}

// Both grants have the same instant and the same empty request, so bytes derived from those alone
// would be equal.
TEST(UninstallHelperAuthorizationTests, GrantsAreFreshRandomBytes) {
  const auto first = Grant::issue(0s, {});
  const auto second = Grant::issue(0s, {});
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->externalForm, second->externalForm);
}

TEST(UninstallHelperAuthorizationTests, PolkitsAnswerBecomesTheApprovalOrItsCode) {
  struct Case {
    const char* name;
    std::string check;  // the fake pkcheck's body
    std::string expectedCode;
  };
  // Exit status 0 is the sole approval. Status 3 is a dismissed prompt and is reported as
  // cancelled; 1, 2 and the unlisted 4 are denials. Status 127 and an end by signal mean the check
  // itself failed, so they get the invalid code. In the last body $$ is the shell's own process
  // ID, so the fake ends itself.
  const std::vector<Case> cases = {
      {"authorized", "exit 0", ""},
      {"not authorized", "exit 1", "uninstall_helper_authorization_denied"},
      {"would need a prompt", "exit 2", "uninstall_helper_authorization_denied"},
      {"prompt dismissed", "exit 3", "uninstall_authorization_cancelled"},
      {"another status", "exit 4", "uninstall_helper_authorization_denied"},
      {"pkcheck failed", "exit 127", "uninstall_helper_authorization_invalid"},
      {"ended by a signal", "kill -TERM $$", "uninstall_helper_authorization_invalid"},
  };
  const testing::PolkitFakes fakes(actionEndpoint);
  // Passed on as "4242,987654,65534", which pkcheck reads as process ID, start time and user ID.
  // The start time keeps a process that later gets the same ID from being taken for the client.
  const UninstallHelperAuthorization::Subject subject{4242, 987654, 65534};
  const auto viewer = UninstallHelperAuthorization::Application::at("/Applications/Viewer.app");
  for (const Case& testCase : cases) {
    fakes.setCheck(testCase.check);
    EXPECT_EQ(codeOf(UninstallHelperAuthorization::authorize(actionEndpoint, subject, viewer,
                                                             fakes.tools())),
              testCase.expectedCode)
        << testCase.name;
  }
  // The application reaches polkit as details, which the action's message names.
  EXPECT_EQ(fakes.lastCheckArguments(),
            "--action-id\nzir.oruziru.rod.uninstall.trash.v2\n--process\n4242,987654,65534\n"
            "--allow-user-interaction\n--detail\napplication\nViewer\n"
            "--detail\napplication.path\n/Applications/Viewer.app\n");

  // A client that went away closes the prompt.
  fakes.setCheck("sleep 30");
  // The callback says at the first question that the client is gone, so authorize has to stop the
  // sleeping fake and not wait out its 30 seconds. The code is the same as for a dismissed prompt.
  EXPECT_EQ(codeOf(UninstallHelperAuthorization::authorize(actionEndpoint, subject, viewer,
                                                           fakes.tools(), [] { return true; })),
            "uninstall_authorization_cancelled");
  // Without pkcheck nobody can approve.
  UninstallHelperAuthorization::Tools missing = fakes.tools();
  // The definition still passes, because only pkcheck's path is changed; the refusal comes from
  // the tool that cannot be started.
  missing.pkcheckPath = "/nonexistent/pkcheck";
  EXPECT_EQ(
      codeOf(UninstallHelperAuthorization::authorize(actionEndpoint, subject, viewer, missing)),
      "uninstall_helper_authorization_invalid");
  // Nor when the action is not as installed: pkcheck is never asked.
  fakes.setCheck("exit 0");
  // The fake pkcheck would approve, so getting the policy code shows that the definition is
  // checked first.
  fakes.setDefinition("", 1);
  EXPECT_EQ(codeOf(UninstallHelperAuthorization::authorize(actionEndpoint, subject, viewer,
                                                           fakes.tools())),
            "uninstall_helper_authorization_policy_invalid");
}

TEST(UninstallHelperAuthorizationTests, APromptThatOutlastsItsTimeIsNoApproval) {
  // The runner reports how pkcheck ended; a time-out is never a grant.
  UninstallHelperAuthorization::Tools tools;
  // Stands in for both commands and tells them apart by path. pkaction has to get the installed
  // definition, or authorize would stop there and never reach the prompt.
  tools.runner = [](const std::vector<std::string>& command, double timeout,
                    const std::function<bool()>&)
      -> std::optional<UninstallHelperAuthorization::CommandResult> {
    if (command.front() == "/usr/bin/pkaction") {
      return UninstallHelperAuthorization::CommandResult{
          .exitCode = 0, .standardOutput = testing::pkactionOutput(action)};
    }
    // The prompt may stay open for 300 seconds, five minutes. The fake checks the limit it is
    // handed and returns at once.
    EXPECT_EQ(timeout, 300);
    return UninstallHelperAuthorization::CommandResult{.exitCode = -1, .timedOut = true};
  };
  EXPECT_EQ(codeOf(UninstallHelperAuthorization::authorize(
                actionEndpoint, {1, 2, 3}, UninstallHelperAuthorization::Application::at("/opt/x"),
                tools)),
            "uninstall_helper_authorization_invalid");
}

}  // namespace
}  // namespace corvane
