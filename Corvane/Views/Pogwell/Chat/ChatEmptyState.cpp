/*
 * Turns the assistant's settings into the empty chat's greeting and setup button, and splits the
 * example prompts by position.
 */
#include "Views/Pogwell/Chat/ChatEmptyState.hpp"

namespace corvane {

ChatEmptyState ChatEmptyState::of(bool disabled, bool hasEndpoint, AISettings::Mode mode) {
  ChatEmptyState state;
  // The off state wins over a missing endpoint: of(true, false, mode) gives "chat.empty_ai_off".
  state.greetingKey = disabled       ? "chat.empty_ai_off"
                      : !hasEndpoint ? "chat.empty_need_api"
                                     : "chat.empty_body";
  state.needsSetup = disabled || !hasEndpoint;
  // When no setup is needed, the symbol and title key stay empty views.
  if (state.needsSetup) {
    const bool local = usesLocalSetup(mode);
    state.setupSymbol = local ? "arrow.down.circle.fill" : "key.fill";
    state.setupTitleKey = local ? "chat.setup_local" : "chat.setup_api";
  }
  return state;
}

bool ChatEmptyState::usesLocalSetup(AISettings::Mode mode) {
  return mode == AISettings::Mode::localOnly || mode == AISettings::Mode::localFirst;
}

std::string ChatEmptyState::identity() const {
  return needsSetup ? "empty-knight-true" : "empty-knight-false";
}

std::pair<std::vector<std::size_t>, std::vector<std::size_t>> ChatEmptyState::chipRows(
    std::size_t count) {
  std::pair<std::vector<std::size_t>, std::vector<std::size_t>> rows;
  // A count of 5 gives {0, 1} and {2, 3, 4}; a count of 1 leaves the second row empty.
  for (std::size_t index = 0; index < count; ++index) {
    (index < 2 ? rows.first : rows.second).push_back(index);
  }
  return rows;
}

}  // namespace corvane
