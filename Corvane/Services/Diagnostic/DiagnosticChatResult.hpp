// What a health scan hands its caller: the answer text for the chat, the proposed actions, the
// report they were made from, an optional error hint and the busy flag the chat expects.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Services/AI/TovikAction.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"

namespace corvane {

struct DiagnosticChatResult {
  std::string summary;
  std::vector<TovikAction> actions;
  DiagnosticReport report;
  std::optional<std::string> errorHint;
  // Every result of a health scan carries false.
  bool wasBusy = false;
};

}  // namespace corvane
