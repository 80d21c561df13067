// One message of an assistant conversation, shared by the chat session, the conversation store
// and every caller of the client.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/UUID.hpp>

#include "Services/AI/TovikAction.hpp"

namespace corvane {

struct AIMessage {
  enum class Role { system, user, assistant };

  UUID id;
  Role role = Role::user;
  // What the bubble shows; for a reply, the composed display text.
  std::string content;
  std::optional<std::string> thinking;
  Clock::WallTime date;
  bool isSummary = false;
  std::vector<TovikAction> actions;

  // The text that goes back to the model: a reply without its action block, other messages as
  // they are.
  [[nodiscard]] std::string apiContent() const;

  bool operator==(const AIMessage&) const = default;
};

template <>
struct RawValues<AIMessage::Role> {
  static constexpr std::array<std::string_view, 3> values = {"system", "user", "assistant"};
};

}  // namespace corvane
