// The identity the monitor attaches to every process it reports and checks again before it acts
// on one: the process id with the start time and the resolved executable, which together pin
// one run of one program even after the id is reused, plus the application the program belongs
// to and the name shown for it. A stored identity stays a valid record after its process ended;
// isCurrent() tells whether it still denotes a live process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/PlatformError.hpp>

namespace corvane {

class ProcessInspector;

struct MonitoredProcessIdentity {
  std::int32_t pid = 0;
  // The start time: whole seconds of the Unix epoch and the microseconds within that second.
  std::uint64_t startSeconds = 0;
  std::uint64_t startMicroseconds = 0;
  // The program's absolute path with links resolved.
  std::string executable;
  // The outermost "X.app" folder that holds the program, or the desktop entry file whose
  // program it is; absent when neither.
  std::optional<std::string> appPath;
  // That bundle's identifier, or the desktop entry's id; absent without either, or when the
  // bundle has none.
  std::optional<std::string> bundleID;
  // The bundle's name without ".app", the desktop entry's Name, the command-line tool that owns
  // the program, or else the program's file name.
  std::string ownerName;

  bool operator==(const MonitoredProcessIdentity&) const = default;

  // "pid:startSeconds:startMicroseconds:executable" ("42:1700:5:/bin/sleep"): equal ids denote
  // the same run of a process, whatever the application fields say.
  [[nodiscard]] std::string id() const;

  // The identity of the live process `pid` as `inspector` sees it; nothing when it is gone, not
  // visible to this user, or its program cannot be read. Any thread.
  [[nodiscard]] static std::optional<MonitoredProcessIdentity> read(
      std::int32_t pid, const ProcessInspector& inspector);

  // True when process `pid` exists and a fresh read of it has this id. Any thread.
  [[nodiscard]] bool isCurrent(const ProcessInspector& inspector) const;

  // {"pid", "startSeconds", "startMicroseconds", "executable", "appPath", "bundleID",
  // "ownerName"}; the two optional keys are left out when absent (never null). Reading requires
  // the other five and accepts the optional two as missing; anything else is an error of the
  // "json" domain.
  [[nodiscard]] std::string jsonText() const;
  [[nodiscard]] static Result<MonitoredProcessIdentity> fromJSON(std::string_view text);
};

}  // namespace corvane

// All seven fields in order, an optional as a presence marker followed by its value.
template <>
struct std::hash<corvane::MonitoredProcessIdentity> {
  std::size_t operator()(const corvane::MonitoredProcessIdentity& identity) const noexcept;
};
