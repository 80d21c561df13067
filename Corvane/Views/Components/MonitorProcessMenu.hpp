// The context menu of a row in the monitor's process lists: which items a process gets and what
// they hand on. A row without a process identifier can only copy its name; with one, an
// application bundle (an ".app" folder, not a desktop entry file) can be revealed and opened on
// the software page, an application the quit rules accept can be quit (through the navigator,
// which asks first), and name and identifier can be copied.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <PlatformKit/RunningApplication.hpp>

#include "Services/AI/TovikAction.hpp"

namespace corvane::MonitorProcessMenu {

enum class Item { copyName, reveal, software, quit, divider, copyPID };

// What the menu consults while it is built; nothing is cached.
struct Context {
  std::function<std::optional<RunningApplication>(std::int32_t pid)> application;
  std::function<bool(std::int64_t pid)> isSafeToQuit;

  // This machine's running applications and quit rules.
  [[nodiscard]] static Context machine();
};

// The items in menu order; `pid` absent for a list built without identifiers.
[[nodiscard]] std::vector<Item> items(std::optional<std::int64_t> pid, const Context& context);
// The application of `pid` when it is one with an ".app" bundle location, or the desktop
// application a menu lists (a visible desktop entry) whose program it runs.
[[nodiscard]] std::optional<RunningApplication> bundledApplication(std::int64_t pid,
                                                                   const Context& context);
// What "Reveal" shows of `application`: its bundle, or a desktop application's program file.
[[nodiscard]] std::string revealedPath(const RunningApplication& application);
// The quit request the navigator confirms and carries out.
[[nodiscard]] TovikAction quitAction(std::int64_t pid, const std::string& name);
// "name (PID 412)".
[[nodiscard]] std::string copyPIDText(const std::string& name, std::int64_t pid);
// The item's text key and symbol name.
[[nodiscard]] std::string_view titleKey(Item item);
[[nodiscard]] std::string_view symbol(Item item);

}  // namespace corvane::MonitorProcessMenu
