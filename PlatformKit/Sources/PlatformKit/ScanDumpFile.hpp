// Where the plain-text scan dumps live and how they are written: in the product folder under the
// data folder, or, without a data folder, in a private folder of that name in the temporary
// folder. Shared by the junk scan dump and the software scan dump.
#pragma once

#include <string>
#include <string_view>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::ScanDumpFile {

// The path of the dump named `fileName`. Computing it creates the folder (0700), ignoring a
// failure.
[[nodiscard]] std::string location(const PlatformContext& context, std::string_view fileName);

// Replaces the dump named `fileName` with `text` atomically (0600), ignoring a failure, so the
// previous dump stays. In the temporary folder it writes only when the product folder is a real
// folder that this user alone owns and can write, so nobody else can plant or replace the dump.
void write(const PlatformContext& context, std::string_view fileName, std::string_view text);

// Whether a file at `file`, a path from `location`, may be written or trusted when read: always in
// the data folder; in the temporary folder only when its folder is a real folder that this user
// alone owns and can write.
[[nodiscard]] bool isTrustedLocation(const PlatformContext& context, const std::string& file);

// "2025-03-01 08:05:09 +0000".
[[nodiscard]] std::string utcDescription(Clock::WallTime date);
// "2025-03-01T08:05:09Z", the ISO 8601 internet date-time of the JSON records.
[[nodiscard]] std::string utcInternetDateTime(Clock::WallTime date);

// "true" or "false".
[[nodiscard]] constexpr std::string_view boolText(bool value) {
  return value ? "true" : "false";
}

}  // namespace corvane::ScanDumpFile
