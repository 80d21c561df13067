// A chat client whose exchanges the test answers.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Services/AI/AIClient.hpp"

namespace corvane::testing {

// Answers each exchange when the test says so; remembers every request.
struct FakeChatClient {
  struct Call {
    AIClient::ChatRequest request;
    AIClient::ChatCompletion completion;
    CancellationToken token;
  };
  std::vector<Call> calls;

  void reply(std::size_t index, const std::string& content, std::vector<TovikAction> actions = {}) {
    AIMessage message;
    message.role = AIMessage::Role::assistant;
    message.content = content;
    message.actions = std::move(actions);
    calls.at(index).completion(message);
  }
  void fail(std::size_t index, AIClientError error) {
    calls.at(index).completion(Unexpected(std::move(error)));
  }
};

}  // namespace corvane::testing
