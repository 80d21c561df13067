// How a command-line tool came onto the machine. The raw value is the stable text that screens,
// dumps and the merge keys of the tool inventory use.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class CliToolChannel {
  npm,      // a global npm package
  brew,     // a Homebrew formula
  uv,       // a tool installed with uv
  manual,   // a program installed by hand under the home folder
  unknown,  // no channel could be determined
};

template <>
struct RawValues<CliToolChannel> {
  static constexpr std::array<std::string_view, 5> values = {"npm", "brew", "uv", "manual",
                                                             "unknown"};
};

// The same text as the raw value.
[[nodiscard]] constexpr std::string_view label(CliToolChannel channel) {
  return rawValue(channel);
}

// npm, brew and uv are package managers; manual and unknown are not. A tool's channel is taken
// from a package manager's record in preference to a hand-installed one when two records merge.
[[nodiscard]] constexpr bool isPackageManager(CliToolChannel channel) {
  return channel == CliToolChannel::npm || channel == CliToolChannel::brew ||
         channel == CliToolChannel::uv;
}

}  // namespace corvane
