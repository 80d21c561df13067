// The authorization against the real polkit: a system bus of the test's own (dbus-daemon with a
// private configuration) and polkitd on it, in a mount namespace of its own where the test's
// actions and rule hide the machine's, so nothing of it outlives the test.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperIPC/ProcessCommandRunner.hpp>
#include <UninstallHelperIPC/UninstallHelperAuthorization.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The test skips when one of these cannot be executed. They are absolute because they are run with
// execv and execl, which do not search PATH.
constexpr const char* dbusDaemon = "/usr/bin/dbus-daemon";
constexpr const char* polkitd = "/usr/lib/polkit-1/polkitd";
constexpr const char* pkttyagent = "/usr/bin/pkttyagent";
// The child covers both folders with temporary file systems before it writes its own actions and
// rule into them.
constexpr const char* actionsFolder = "/usr/share/polkit-1/actions";
constexpr const char* rulesFolder = "/etc/polkit-1/rules.d";

// Each endpoint's right name becomes an action id in a policy file of its own. The rule answers
// YES for the first and AUTH_ADMIN for the third; it says nothing of the second, so the defaults
// in the shipped action decide there.
const UninstallHelperEndpoint allowed = UninstallHelperEndpoint::forBase("zir.test.allowed");
const UninstallHelperEndpoint refused = UninstallHelperEndpoint::forBase("zir.test.refused");
const UninstallHelperEndpoint prompted = UninstallHelperEndpoint::forBase("zir.test.prompted");
// The rule's two lookups and the message expected in promptShownFor repeat this name and path as
// literals, so they must change together.
const auto viewer = UninstallHelperAuthorization::Application::at("/Applications/Viewer.app");

// The system bus type refuses names and method calls that no policy allows, so the default policy
// opens both to every user; polkitd has to own its name and be called under it.
std::string busConfiguration(const std::string& socket) {
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)" +
         socket + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)";
}

// The shipped action, renamed to `action`.
std::string policyFor(const std::string& action) {
  // An unreadable file becomes an empty text, in which the search below finds nothing.
  std::string policy = FileSystem::readFile(CORVANE_UNINSTALL_HELPER_POLICY).valueOr("");
  const std::string shipped =
      UninstallHelperTrust::current(UninstallHelperTrust::Role::helper).authorizationRightName();
  const std::size_t at = policy.find(shipped);
  // Only the first occurrence is replaced. An empty result means that the shipped action's name
  // was not found.
  return at == std::string::npos ? std::string() : policy.replace(at, shipped.size(), action);
}

// Starts `arguments` (as `user` when given) with this environment; its process id, or -1.
pid_t start(const std::vector<std::string>& arguments, std::optional<uid_t> user = std::nullopt) {
  // The caller gets a process id even when the program cannot be executed: the child then exits
  // with 127, and the failure shows only in what the caller waits for next.
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (user) {
      // The groups go first and the user last, since a process that has given up root may no
      // longer change its groups. The user's number serves as the group's too.
      const gid_t groups[] = {*user};
      if (::setgroups(1, groups) != 0 || ::setresgid(*user, *user, *user) != 0 ||
          ::setresuid(*user, *user, *user) != 0) {
        ::_exit(126);
      }
    }
    // execv wants a null-terminated array. The pointers refer to the strings in `arguments`, which
    // outlive the call.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waiting after the signal reaps the child. The check matters because start returns -1 when fork
// fails, and kill with -1 would signal every process it may reach.
void end(pid_t pid) {
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
}

// With the process id, the start time names one process even if the id is used again later.
std::optional<std::uint64_t> startTime(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto line = ProcFs::parseStatLine(text);
  if (!line || line->fields.size() < 20) {
    return std::nullopt;
  }
  // The start time is field 22 of the stat line, and the parsed fields begin with the state, field
  // 3: 3 + 19 = 22. The size check above keeps index 19 in range.
  return std::stoull(std::string(line->fields[19]));
}

// Success becomes an empty string, which the list of checks counts as passed.
std::string outcomeCode(const UninstallHelperAuthorization::HelperExpected& outcome) {
  return outcome ? "" : outcome.error().code;
}

// Reads what `terminal` shows until `until` appears or 20 seconds pass.
std::string readTerminalUntil(int terminal, std::string_view until) {
  // The search runs over all the text gathered so far, so a word split between two reads is still
  // found. On a timeout the caller gets what was shown until then.
  std::string shown;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (shown.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd entry{terminal, POLLIN, 0};
    // Waiting at most 100 ms at a time lets the loop look at its deadline even when the terminal
    // stays silent.
    if (::poll(&entry, 1, 100) <= 0) {
      continue;
    }
    char buffer[512];
    const ssize_t count = ::read(terminal, buffer, sizeof buffer);
    if (count <= 0) {
      break;
    }
    shown.append(buffer, static_cast<std::size_t>(count));
  }
  return shown;
}

// A text authentication agent for `subject` on a terminal of its own shows the prompt of the
// helper's check: its message must name the application. Empty when it does.
std::string promptShownFor(const UninstallHelperAuthorization::Subject& subject,
                           const UninstallHelperAuthorization::Tools& tools) {
  // O_NOCTTY keeps the terminal from becoming the test's own controlling one, and O_CLOEXEC keeps
  // this end out of the programs started later.
  const UniqueFd terminal(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal || ::grantpt(terminal.get()) != 0 || ::unlockpt(terminal.get()) != 0) {
    return "no terminal";
  }
  const std::string terminalPath = ::ptsname(terminal.get());
  // The pipe has no close-on-exec flag, because its writing end must survive the exec to serve as
  // the agent's --notify-fd.
  int registered[2];
  if (::pipe(registered) != 0) {
    return "no pipe";
  }
  const std::string process = std::to_string(subject.pid) + "," + std::to_string(subject.startTime);
  const pid_t agent = ::fork();
  if (agent == 0) {
    // A session of its own whose controlling terminal is the new one.
    ::setsid();
    // Opened without O_NOCTTY by the leader of a new session, the terminal becomes its controlling
    // one, so setsid has to come first.
    const int opened = ::open(terminalPath.c_str(), O_RDWR);
    if (opened < 0) {
      ::_exit(126);
    }
    ::dup2(opened, 0);
    ::dup2(opened, 1);
    ::dup2(opened, 2);
    ::close(registered[0]);
    const std::string notify = std::to_string(registered[1]);
    ::execl(pkttyagent, pkttyagent, "--process", process.c_str(), "--notify-fd", notify.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(registered[1]);
  // The read below ends only when no writing end is left open, which is why the parent has closed
  // its own copy first. It also ends if the agent fails to start.
  char byte = 0;
  // The agent closes the descriptor once polkitd has its registration.
  while (::read(registered[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(registered[0]);
  std::string shown;
  // Nobody types a password. The callback holds until the prompt has appeared, then returns true,
  // and the check is expected to end as cancelled.
  const auto outcome =
      UninstallHelperAuthorization::authorize(prompted, subject, viewer, tools, [&] {
        shown += readTerminalUntil(terminal.get(), "Password");
        return true;
      });
  // The agent is ended before the results are judged, so neither return below leaves it running.
  end(agent);
  const std::string message = "Authorize moving Viewer (/Applications/Viewer.app) to Trash.";
  if (shown.find(message) == std::string::npos) {
    return "the prompt showed \"" + shown + "\"";
  }
  return outcomeCode(outcome) == "uninstall_authorization_cancelled" ? "" : "not cancelled";
}

// In the isolated child: the test's actions and rule, the bus, polkitd, and the checks.
std::string checkAgainstPolkit(const testing::TemporaryDirectory& folder) {
  // This has to come before any write: without the mounts the files would land in the machine's
  // own folders.
  for (const char* hidden : {actionsFolder, rulesFolder}) {
    if (std::string failed = testing::IsolatedMountChild::mountTemporaryFileSystem(hidden);
        !failed.empty()) {
      return failed;
    }
  }
  // The mount hides an installed copy of the shipped action, so it is written back under its own
  // name for the first check in the list.
  const std::string shipped = FileSystem::readFile(CORVANE_UNINSTALL_HELPER_POLICY).valueOr("");
  // The allowed action is granted only for the application the details name; the prompted one
  // asks root, the only administrator here, for a password.
  const std::string rule =
      "polkit.addAdminRule(function(action, subject) { return [\"unix-user:0\"]; });\n"
      "polkit.addRule(function(action, subject) {\n"
      "  if (action.id == \"" +
      allowed.authorizationRightName() +
      "\" && subject.user == \"nobody\" &&\n"
      "      action.lookup(\"application\") == \"Viewer\" &&\n"
      "      action.lookup(\"application.path\") == \"/Applications/Viewer.app\") {\n"
      "    return polkit.Result.YES;\n"
      "  }\n"
      "  if (action.id == \"" +
      prompted.authorizationRightName() +
      "\") {\n"
      "    return polkit.Result.AUTH_ADMIN;\n"
      "  }\n"
      "});\n";
  // The chain stops at the first failure, before any process has been started that would need
  // ending.
  if (shipped.empty() ||
      !FileSystem::writeAtomically(std::string(actionsFolder) + "/shipped.policy", shipped, 0644) ||
      !FileSystem::writeAtomically(std::string(actionsFolder) + "/allowed.policy",
                                   policyFor(allowed.authorizationRightName()), 0644) ||
      !FileSystem::writeAtomically(std::string(actionsFolder) + "/refused.policy",
                                   policyFor(refused.authorizationRightName()), 0644) ||
      !FileSystem::writeAtomically(std::string(actionsFolder) + "/prompted.policy",
                                   policyFor(prompted.authorizationRightName()), 0644) ||
      !FileSystem::writeAtomically(std::string(rulesFolder) + "/10-corvane-test.rules", rule,
                                   0644)) {
    return "cannot write the actions and the rule";
  }
  // The bus listens on this path and the environment variable names it. Programs begun by start
  // inherit the environment, so polkitd joins this bus and not the machine's.
  const std::string socket = folder / "system_bus_socket";
  const std::string configuration = folder.writeFile("bus.conf", busConfiguration(socket));
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);

  const pid_t bus = start({dbusDaemon, "--config-file=" + configuration, "--nofork"});
  // Waits up to 5 seconds (500 times 10 ms) for the socket, since polkitd needs a bus to connect
  // to.
  for (int round = 0; round < 500 && ::access(socket.c_str(), F_OK) != 0; ++round) {
    std::this_thread::sleep_for(10ms);
  }
  const pid_t authority = start({polkitd, "--no-debug"});
  // The process whose rights are checked. It must outlive all the checks, including up to 20
  // seconds for the prompt, and its user must be the "nobody" that the rule names.
  const pid_t subject = start({"/bin/sleep", "60"}, testing::UnprivilegedChild::uid);
  const UninstallHelperAuthorization::Tools tools{.runner = processCommandRunner()};
  // polkitd answers once it has read the actions.
  bool ready = false;
  // Pauses for at most 10 seconds in all (100 times 100 ms), besides the time the queries take.
  for (int round = 0; round < 100 && !ready; ++round) {
    ready = UninstallHelperAuthorization::requireExpectedDefinition(allowed, tools).hasValue();
    if (!ready) {
      std::this_thread::sleep_for(100ms);
    }
  }
  std::string report;
  const std::optional<std::uint64_t> subjectStart = startTime(subject);
  // Failures from here on go into the report instead of returning, so that the three processes are
  // ended on every path.
  if (!ready) {
    report = "polkitd never answered";
  } else if (!subjectStart) {
    report = "no subject process";
  } else {
    const UninstallHelperAuthorization::Subject process{subject, *subjectStart,
                                                        testing::UnprivilegedChild::uid};
    // The checks run in the order written while the list is built. Where a denial is expected, its
    // code is turned into an empty string, and anything else, success included, becomes "not
    // denied".
    const std::vector<std::pair<std::string, std::string>> outcomes = {
        {"the shipped action as the helper expects it",
         outcomeCode(UninstallHelperAuthorization::requireExpectedDefinition(
             UninstallHelperTrust::current(UninstallHelperTrust::Role::helper), tools))},
        {"the action the rule allows for this application",
         outcomeCode(UninstallHelperAuthorization::authorize(allowed, process, viewer, tools))},
        {"the same action for another application",
         outcomeCode(UninstallHelperAuthorization::authorize(
             allowed, process, UninstallHelperAuthorization::Application::at("/opt/other"),
             tools)) == "uninstall_helper_authorization_denied"
             ? ""
             : "not denied"},
        {"the action no rule allows",
         outcomeCode(UninstallHelperAuthorization::authorize(refused, process, viewer, tools)) ==
                 "uninstall_helper_authorization_denied"
             ? ""
             : "not denied"},
        {"the administrator's prompt", promptShownFor(process, tools)},
    };
    // All failures are gathered, as in "the administrator's prompt: not cancelled; ", so one run
    // shows every check that went wrong.
    for (const auto& [name, outcome] : outcomes) {
      if (!outcome.empty()) {
        report += name + ": " + outcome + "; ";
      }
    }
  }
  // Ended in the reverse order of their start, so polkitd does not lose its bus while it still
  // runs.
  end(subject);
  end(authority);
  end(bus);
  return report;
}

TEST(PolkitAuthorizationTests, TheRealPolkitSeesTheApplicationInTheDetailsAndThePrompt) {
  for (const char* program :
       {dbusDaemon, polkitd, "/usr/bin/pkcheck", "/usr/bin/pkaction", pkttyagent}) {
    if (::access(program, X_OK) != 0) {
      GTEST_SKIP() << program << " is not installed";
    }
  }
  // Root is also what lets start switch to the unprivileged user.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "polkitd needs root";
  }
  const testing::TemporaryDirectory folder;
  // polkitd drops to its own user, which must reach the bus.
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_TRUE(testing::IsolatedMountChild::run([&] { return checkAgainstPolkit(folder); }));
}

}  // namespace
}  // namespace corvane
