// Why one location was not cleaned. Screens group failures by kind in declaration order.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class CleanupFailureKind {
  // A running program still uses the location.
  inUse,
  // No right to move or remove it.
  permissionDenied,
  // A safety rule refused it, or it failed without a more specific reason.
  protectedResource,
  missing,
  // It is no longer the location that was previewed.
  changed,
  cancelled,
  // Another destructive operation holds a lease on it.
  busy,
  unknown,
};

template <>
struct RawValues<CleanupFailureKind> {
  static constexpr std::array<std::string_view, 8> values = {
      "inUse", "permissionDenied", "protectedResource", "missing", "changed", "cancelled",
      "busy",  "unknown"};
};

struct CleanupFailure {
  // The location as the executor handled it.
  std::string path;
  // The item's name, or the last path component where no name is at hand.
  std::string name;
  CleanupFailureKind kind = CleanupFailureKind::unknown;
  // A reason code or the error's description; may be empty.
  std::string detail;
};

}  // namespace corvane
