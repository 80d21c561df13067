/*
 * Funnels each setter through `assign`, which drops an equal value and otherwise stores it,
 * derives the outputs again and emits `changed`.
 */
#include "Services/Pet/TovikPetState.hpp"

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

template <typename Value>
void TovikPetState::assign(Value& field, const Value& value) {
  if (field == value) {
    return;
  }
  field = value;
  // Derived before the signal, so that a handler reading `live` or `lookVector` gets values that
  // match the new input.
  derived_ = derivePetView(inputs_);
  Q_EMIT changed();
}

void TovikPetState::setMood(const QString& mood) {
  mood_ = mood;
  // Text that names no mood counts as idle for the derived values.
  assign(inputs_.mood, fromRaw<PetMood>(mood.toStdString()).value_or(PetMood::idle));
}
void TovikPetState::setSize(double size) {
  assign(inputs_.size, size);
}
void TovikPetState::setTracksLook(bool tracks) {
  assign(inputs_.tracksLook, tracks);
}
void TovikPetState::setAnimates(bool animates) {
  assign(inputs_.animates, animates);
}
void TovikPetState::setDimmed(bool dimmed) {
  assign(inputs_.dimmed, dimmed);
}
void TovikPetState::setAppActive(bool active) {
  assign(inputs_.appActive, active);
}
void TovikPetState::setHostWindowVisible(bool visible) {
  assign(inputs_.hostWindowVisible, visible);
}
void TovikPetState::setLook(QPointF look) {
  assign(inputs_.look, look);
}
void TovikPetState::setBlink(bool blink) {
  assign(inputs_.blink, blink);
}

}  // namespace corvane
