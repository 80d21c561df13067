// A fixture machine for removing command-line tools: the fake machine of the tool inventory (home,
// system root, fake commands, login shell), the freedesktop Trash in its home, an executor with a
// quiet AI tool guard, its own lease table and notification centre, and fake commands that log
// their arguments and answer with scripted statuses.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {

// Readable failure messages for the removal records.
inline void PrintTo(const CliUninstallResult& result, std::ostream* out) {
  *out << "{steps " << ::testing::PrintToString(result.steps) << ", errors "
       << ::testing::PrintToString(result.errors) << ", trashed "
       << ::testing::PrintToString(result.trashedPaths) << ", freed " << result.freedBytes
       << ", moved " << result.movedToTrashBytes << ", program " << result.programUninstalled
       << ", agents " << result.agentsStopped << "}";
}
inline void PrintTo(const CliUninstallExecutor::ProgramOutcome& outcome, std::ostream* out) {
  *out << "{steps " << ::testing::PrintToString(outcome.steps) << ", errors "
       << ::testing::PrintToString(outcome.errors) << ", ok " << outcome.ok << ", trashed "
       << ::testing::PrintToString(outcome.trashed) << "}";
}
inline void PrintTo(const CliUninstallExecutor::TrashOutcome& outcome, std::ostream* out) {
  *out << "{steps " << ::testing::PrintToString(outcome.steps) << ", errors "
       << ::testing::PrintToString(outcome.errors) << ", trashed "
       << ::testing::PrintToString(outcome.trashed) << ", freed " << outcome.freed << "}";
}

}  // namespace corvane

namespace corvane::testing {

// A guard that finds every tool idle and nothing open.
inline AIToolCleanupGuard quietAIToolGuard() {
  return AIToolCleanupGuard([](AITool) { return AIToolCleanupActivity::idle; },
                            [](const std::string&) { return AIToolCleanupActivity::idle; });
}

class CliUninstallFixture {
 public:
  // Under the test command's temporary folder, which names the product: only the product's own
  // folders are its data, not every path that holds its name.
  CliUninstallFixture() {
    observer_ = notifications.addObserver(
        std::string(CleanupResourceEvents::didChange), [this](const Notification& notification) {
          posted.push_back(CleanupResourceEvents::paths(notification));
        });
  }

  [[nodiscard]] CliUninstallExecutor executor(AIToolCleanupGuard guard = quietAIToolGuard()) const {
    return CliUninstallExecutor(CliUninstallExecutor::Configuration{
        .environment = machine.environment,
        .coordinator = const_cast<ResourceMutationCoordinator*>(&leases),
        .notificationCenter = &notifications,
        .aiToolCleanupGuard = std::move(guard),
    });
  }

  // A fake command `name` in the commands folder: logs each call as one line of bracketed
  // arguments to `log(name)`, runs `hook` (shell text; $n is the call's number from 1), writes
  // the file `name`.stderr to standard error and exits with line n of `name`.statuses (0 when
  // there is none).
  std::string loggingCommand(std::string_view name, std::string_view hook = {}) const {
    const std::string base = machine.commands + "/" + std::string(name);
    return machine.script(
        name, "PATH=/usr/bin:/bin\nlog='" + base +
                  ".log'\nif [ -f \"$log\" ]; then n=$(($(wc -l < \"$log\") + 1)); " +
                  "else n=1; fi\nline=''\nfor a in \"$@\"; do line=\"$line[$a]\"; done\n" +
                  "printf '%s\\n' \"$line\" >> \"$log\"\n" + std::string(hook) + "\n" + "[ -f '" +
                  base + ".stderr' ] && cat '" + base + ".stderr' >&2\n" +
                  "status=$(sed -n \"${n}p\" '" + base + ".statuses' 2>/dev/null)\n" +
                  "exit ${status:-0}\n");
  }

  // The statuses of the next calls of `name`, one per call.
  void scriptStatuses(std::string_view name, const std::vector<int>& statuses) const {
    std::string text;
    for (const int status : statuses) {
      text += std::to_string(status) + "\n";
    }
    machine.root.writeFile("commands/" + std::string(name) + ".statuses", text);
  }

  void scriptStderr(std::string_view name, std::string_view text) const {
    machine.root.writeFile("commands/" + std::string(name) + ".stderr", text);
  }

  // The calls of `name`, one line each ("[arg][arg]").
  [[nodiscard]] std::vector<std::string> log(std::string_view name) const {
    std::vector<std::string> lines;
    const std::string text =
        FileSystem::readFile(machine.commands + "/" + std::string(name) + ".log")
            .valueOr(std::string());
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }

  [[nodiscard]] std::string trashFolder() const {
    return machine.home + "/.local/share/Trash/files";
  }
  [[nodiscard]] std::string trashInfo(std::string_view name) const {
    return machine.home + "/.local/share/Trash/info/" + std::string(name) + ".trashinfo";
  }

  CliFakeMachine machine;
  ResourceMutationCoordinator leases;
  NotificationCenter notifications;
  std::vector<std::vector<std::string>> posted;

 private:
  Connection observer_;
};

}  // namespace corvane::testing
