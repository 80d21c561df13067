/*
 * Derives the pet's motion and face values from the inputs alone, keeping nothing between calls;
 * `live` is computed first because `lookEnabled` builds on it.
 */
#include "Services/Pet/PetViewDerived.hpp"

namespace corvane {

PetViewDerived derivePetView(const PetViewInputs& inputs) {
  PetViewDerived derived;
  derived.live = inputs.animates && inputs.appActive && inputs.hostWindowVisible;
  derived.lookEnabled = inputs.tracksLook && inputs.size >= 48 && !inputs.dimmed && derived.live;
  const bool asleep = inputs.mood == PetMood::sleep;
  derived.lookVector = asleep ? QPointF() : inputs.look;
  derived.isBlink = asleep || inputs.blink;
  return derived;
}

}  // namespace corvane
