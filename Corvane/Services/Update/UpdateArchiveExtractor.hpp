// Unpacks a verified update archive (.zip) into an empty folder, writing every entry relative to
// that folder's descriptor. Refused, with nothing left to trust: names that are absolute, hold a
// ".." or "." step, an empty step, a backslash or a control character; links and other special
// entries; more entries or more bytes than the caps; an entry whose data fails its CRC or its
// announced size. Blocks; never call it on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <PlatformKit/Expected.hpp>

namespace corvane::UpdateArchiveExtractor {

struct Limits {
  std::uint64_t maximumEntries = 100'000;
  std::uint64_t maximumEntryBytes = 1ull << 30;
  std::uint64_t maximumTotalBytes = 2ull << 30;
};

enum class Failure { unreadable, unsafeEntry, tooLarge, corrupt, writeFailed };

// `destination` must be an existing empty folder. `progress` gets the fraction of entries done.
[[nodiscard]] Expected<void, Failure> extract(const std::string& archive,
                                              const std::string& destination,
                                              const std::function<void(double)>& progress = {},
                                              Limits limits = {});

}  // namespace corvane::UpdateArchiveExtractor
