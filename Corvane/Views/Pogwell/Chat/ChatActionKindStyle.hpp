// How an action card of the assistant chat shows each kind of proposed action: its symbol image,
// the key of its button text and the key of the heading used when the action has no title.
#pragma once

#include <string_view>

#include "Services/AI/TovikAction.hpp"

namespace corvane {

struct ChatActionKindStyle {
  std::string_view symbol;
  std::string_view buttonKey;
  // Empty for `none`: its heading stays empty.
  std::string_view fallbackHeadingKey;

  bool operator==(const ChatActionKindStyle&) const = default;

  [[nodiscard]] static ChatActionKindStyle of(TovikAction::Kind kind);
};

}  // namespace corvane
