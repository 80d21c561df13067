// The small picture of the assistant beside its chat messages: the pet's idle artwork fitted into
// a square, or, without artwork, a knight's head and chest drawn from a dozen vector shapes.
#pragma once

#include <QImage>
#include <functional>
#include <optional>

#include "Services/Pet/PetMood.hpp"
#include "Services/Pet/PetSkin.hpp"

namespace corvane::TovikAvatar {

// The pet's artwork for a mood and skin, when the application has one.
using ArtworkLookup = std::function<std::optional<QImage>(PetMood, PetSkin)>;

// The smallest side the avatar is drawn at; the chat views scale it down.
inline constexpr int minimumSide = 40;

// A square image of max(size, 40) pixels: the idle artwork scaled to fit without distortion and
// centred on a clear square, or the drawn knight.
[[nodiscard]] QImage image(double size, PetSkin skin, const ArtworkLookup& artwork);

// The drawn knight on a clear square of `side` pixels.
[[nodiscard]] QImage knightAvatar(int side);

}  // namespace corvane::TovikAvatar
