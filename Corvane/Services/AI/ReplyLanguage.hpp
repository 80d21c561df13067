// The opening of every prompt that asks the model for user-visible text: reply in the interface
// language (English or Simplified Chinese), whatever language the rest of the prompt is in.
#pragma once

#include <string>

namespace corvane::AIClient {

[[nodiscard]] std::string replyLanguageDirective();

}  // namespace corvane::AIClient
