// The pet's built-in looks; stored under "pet.skin" (default "knight").
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class PetSkin { knight };

template <>
struct RawValues<PetSkin> {
  static constexpr std::array<std::string_view, 1> values = {"knight"};
};

}  // namespace corvane
