// The assistant chat's empty state: which greeting it shows, whether it offers the Settings
// button and how that button looks, by the assistant's settings; and how the example prompts
// split into their two rows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Services/AI/AISettings.hpp"

namespace corvane {

struct ChatEmptyState {
  std::string_view greetingKey;
  // The assistant cannot answer free chat: the Settings button shows.
  bool needsSetup = false;
  std::string_view setupSymbol;
  std::string_view setupTitleKey;

  bool operator==(const ChatEmptyState&) const = default;

  // `disabled`: the assistant is off; `hasEndpoint`: the settings resolve to an endpoint.
  [[nodiscard]] static ChatEmptyState of(bool disabled, bool hasEndpoint, AISettings::Mode mode);
  // The local modes set up a local model; the others a cloud key.
  [[nodiscard]] static bool usesLocalSetup(AISettings::Mode mode);
  // The identity of the empty state's view: a new view whenever `needsSetup` flips.
  [[nodiscard]] std::string identity() const;

  // The positions of `count` prompts on the first and the second row: the first two, then all
  // the others; a row never wraps.
  [[nodiscard]] static std::pair<std::vector<std::size_t>, std::vector<std::size_t>> chipRows(
      std::size_t count);
};

}  // namespace corvane
