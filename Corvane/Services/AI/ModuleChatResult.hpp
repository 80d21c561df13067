// An assistant module's answer to the chat: the text, the proposed actions (not yet guarded), an
// optional note on a partial failure and whether the engine was busy with other work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Services/AI/TovikAction.hpp"

namespace corvane {

struct ModuleChatResult {
  std::string summary;
  std::vector<TovikAction> actions;
  std::optional<std::string> errorHint;
  // The engine did not run because other work was in progress; its summary says so.
  bool wasBusy = false;

  bool operator==(const ModuleChatResult&) const = default;
};

}  // namespace corvane
