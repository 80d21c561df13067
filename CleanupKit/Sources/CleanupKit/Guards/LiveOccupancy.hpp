// What the Trash executor asks of a path right before it moves it, beyond the browser and AI
// tool guards: whether a program started since the scan now uses it. An entry of a shared
// temporary folder that a running program holds open, maps or works in stays where it is, and so
// does anything in a Flatpak or Snap application's folder while that application runs. Only a
// path that lies in such a folder is asked about, and its answer comes from a reading of the
// process table taken at most `readingLifetime` before: a run over many entries walks the table
// once per interval instead of once per entry, and every run begins with a reading of its own
// unless one was taken within the interval.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane::LiveOccupancy {

// The built-in refusals, recorded as the path's failure detail.
inline constexpr std::string_view temporaryEntryHeld = "临时文件仍被运行中的程序使用；已保留";
inline constexpr std::string_view temporaryEntryUnknown = "无法确认临时文件是否仍在使用；已保留";
inline constexpr std::string_view applicationRunning = "应用仍在运行；已保留其数据";
inline constexpr std::string_view applicationUnknown = "无法确认应用是否仍在运行；已保留其数据";

// How long one reading of the process table answers, on the context's monotonic clock.
inline constexpr std::chrono::milliseconds readingLifetime{1000};

// A reason the path may not be moved now, or nothing.
using Check = std::function<std::optional<std::string>(const std::string& path)>;

// The live check for `context`'s temporary folders and its home's sandboxed applications,
// reading processes under `procRoot`, each reading kept for `lifetime` (zero: read for every
// path).
[[nodiscard]] Check live(PlatformContext context, std::string procRoot = "/proc",
                         Clock::Duration lifetime = readingLifetime);

}  // namespace corvane::LiveOccupancy
