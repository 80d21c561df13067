// Where an AI tool cleanup candidate stands. Only `ready` candidates may be selected; the
// candidate's reason code says why any other state was given.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AICandidateState {
  // May be selected and moved to the Trash.
  ready,
  // The owning tool runs or holds the data open.
  inUse,
  // Whether the tool uses the data could not be established.
  unknown,
  // Kept by the inventory's retention policy (the active version of a program, say).
  retained,
  // Listed for information only.
  reviewOnly,
};

template <>
struct RawValues<AICandidateState> {
  static constexpr std::array<std::string_view, 5> values = {"ready", "inUse", "unknown",
                                                             "retained", "reviewOnly"};
};

}  // namespace corvane
