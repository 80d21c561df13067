// Read and write rates per second of a pair of cumulative counters: bytes for disks, bytes of
// swapped pages for memory. Stored in readings and in the history in its JSON form
// {"read": <number>, "write": <number>}.
#pragma once

#include <string>
#include <string_view>

#include <PlatformKit/PlatformError.hpp>

namespace corvane {

struct IORate {
  double read = 0;
  double write = 0;

  bool operator==(const IORate&) const = default;

  [[nodiscard]] std::string jsonText() const;
  // Both keys must be present and hold numbers (other keys are ignored); anything else is an
  // error of the "json" domain.
  [[nodiscard]] static Result<IORate> fromJSON(std::string_view text);
};

}  // namespace corvane
