// Which list the software page shows: the installed applications or the command-line tools.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class SoftwareListKind { apps, cli };

template <>
struct RawValues<SoftwareListKind> {
  static constexpr std::array<std::string_view, 2> values = {"apps", "cli"};
};

}  // namespace corvane
