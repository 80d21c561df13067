/*
 * Decides which menu items a process row gets and supplies the texts, symbols and quit request
 * behind them. The building of the list asks the context for the application and for the quit
 * rules, so both can be replaced by other functions. Item order in the returned list is the order
 * of the menu.
 */
#include "Views/Components/MonitorProcessMenu.hpp"

#include <limits>

#include <PlatformKit/UUID.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/TovikActionGuard.hpp"

namespace corvane::MonitorProcessMenu {

Context Context::machine() {
  return {.application =
              [](std::int32_t pid) { return RunningApplications::shared()->application(pid); },
          .isSafeToQuit = [](std::int64_t pid) { return TovikActionGuard::isSafeToQuit(pid); }};
}

std::optional<RunningApplication> bundledApplication(std::int64_t pid, const Context& context) {
  // The lookup takes 32 bits. Without this check the cast would wrap, and 4294967297 would look up
  // process 1.
  if (pid < std::numeric_limits<std::int32_t>::min() ||
      pid > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  std::optional<RunningApplication> application =
      context.application(static_cast<std::int32_t>(pid));
  if (!application || !application->bundlePath) {
    return std::nullopt;
  }
  const bool isBundle = application->bundlePath->ends_with(".app");
  // A desktop entry file alone is not enough: the program file must be known, since that is what
  // gets revealed, and the application must have the regular activation policy.
  const bool isListedDesktopApplication =
      application->bundlePath->ends_with(".desktop") && application->executablePath &&
      application->activationPolicy == RunningApplication::ActivationPolicy::regular;
  if (!isBundle && !isListedDesktopApplication) {
    return std::nullopt;
  }
  return application;
}

std::string revealedPath(const RunningApplication& application) {
  if (application.bundlePath && application.bundlePath->ends_with(".app")) {
    return *application.bundlePath;
  }
  // For a desktop entry this is the program file. The entry's own path serves only when no program
  // is known, and the text is empty when neither is.
  return application.executablePath.value_or(application.bundlePath.value_or(""));
}

std::vector<Item> items(std::optional<std::int64_t> pid, const Context& context) {
  if (!pid) {
    return {Item::copyName};
  }
  std::vector<Item> result;
  if (bundledApplication(*pid, context)) {
    result.push_back(Item::reveal);
    result.push_back(Item::software);
  }
  // Independent of the bundle check above, so a process without a bundle can still be offered for
  // quitting.
  if (context.isSafeToQuit(*pid)) {
    result.push_back(Item::quit);
  }
  result.push_back(Item::divider);
  result.push_back(Item::copyPID);
  return result;
}

TovikAction quitAction(std::int64_t pid, const std::string& name) {
  TovikAction action;
  // A fresh identifier for each call keeps two requests for the same process apart.
  action.id = UUID().uuidString();
  action.kind = TovikAction::Kind::quitProcess;
  action.title = name;
  action.detail = "PID " + std::to_string(pid);
  action.processPID = pid;
  return action;
}

std::string copyPIDText(const std::string& name, std::int64_t pid) {
  return name + " (PID " + std::to_string(pid) + ")";
}

std::string_view titleKey(Item item) {
  switch (item) {
    case Item::copyName:
      return textKey("chat.copy");
    case Item::reveal:
      return textKey("diskmap.reveal");
    case Item::software:
      return textKey("history.software");
    case Item::quit:
      return textKey("diag.quit_process");
    case Item::copyPID:
      return textKey("context.copy_pid");
    case Item::divider:
      // A divider has no text. With no default case, the compiler can warn when a new item lacks
      // its own.
      break;
  }
  return "";
}

std::string_view symbol(Item item) {
  switch (item) {
    case Item::copyName:
    case Item::copyPID:
      return "doc.on.doc";
    case Item::reveal:
      return "folder";
    case Item::software:
      return "square.grid.2x2";
    case Item::quit:
      return "xmark.circle";
    case Item::divider:
      break;
  }
  return "";
}

}  // namespace corvane::MonitorProcessMenu
