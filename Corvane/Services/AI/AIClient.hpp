// The one entry through which the application asks a language model anything: one call is one
// non-streaming chat-completions exchange with a system prompt and a packed history, answered as
// one assistant message with display text, thinking and proposed actions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/HttpClient.hpp>

#include "Services/AI/AIClientError.hpp"
#include "Services/AI/AIDesktopDescription.hpp"
#include "Services/AI/AIMessage.hpp"
#include "Services/AI/AISettings.hpp"

namespace corvane::AIClient {

// The endpoint that the settings allow, as `resolveEndpoint` picks it.
struct ResolvedEndpoint {
  // The base address exactly as stored in the settings.
  std::string base;
  std::string model;
  // The cloud key; absent for a local or local-network server.
  std::optional<std::string> apiKey;
  // A server on this machine.
  bool useLocal = false;

  bool operator==(const ResolvedEndpoint&) const = default;
};

struct PackedHistory {
  // Rolling summary of folded messages, older summary first, one line per folded message.
  std::optional<std::string> summary;
  // The messages still sent in full, oldest first.
  std::vector<AIMessage> recent;
  bool didCompress = false;
};

// What an exchange goes through; tests hand in their own client and a short idle time-out.
struct Transport {
  // Absent: the shared client.
  HttpClient* client = nullptr;
  // Absent: 60 seconds, 120 for a deep answer. A reply may take any total time while it arrives.
  std::optional<Clock::Duration> idleTimeout;
  // Where the kernel's tables tell whose server listens at a local endpoint.
  std::string procRoot = "/proc";
};

using ChatResult = Expected<AIMessage, AIClientError>;
// Runs once, on the HTTP client's thread, or at once on the caller's thread when the exchange
// is refused before anything is sent.
using ChatCompletion = std::function<void(ChatResult)>;

struct ChatRequest {
  std::vector<AIMessage> messages;
  AISettings settings;
  AIIntensity intensity = AIIntensity::standard;
  // The live machine summary or other extra instructions.
  std::optional<std::string> systemExtra;
  // Rolling summary of older turns.
  std::optional<std::string> rollingSummary;
};

void chat(ChatRequest request, ChatCompletion completion, CancellationToken token = {},
          Transport transport = {});

// A display text for the settings page; never a failure.
void testConnection(const AISettings& settings, std::function<void(std::string)> completion,
                    CancellationToken token = {}, Transport transport = {});

[[nodiscard]] std::optional<ResolvedEndpoint> resolveEndpoint(const AISettings& settings);
// The chat-completions URL of a base address, as the HTTP client will send it.
[[nodiscard]] Expected<std::string, AIClientError> chatURL(std::string_view base);

// The first request of an exchange, or why none may be sent.
[[nodiscard]] Expected<HttpRequest, AIClientError> makeRequest(const ChatRequest& request,
                                                               const Transport& transport = {});
// The JSON body of a request, before any retry takes reasoning members out.
[[nodiscard]] std::string requestBody(const ChatRequest& request, const ResolvedEndpoint& endpoint);
// The assistant message of a successful reply body.
[[nodiscard]] Expected<AIMessage, AIClientError> parseAssistant(std::string_view body);

// The system message: the assistant's role on `desktop`, its limits, the reply format, the
// language and intensity rules, then the rolling summary and the live summary when given.
[[nodiscard]] std::string systemPrompt(
    AIIntensity intensity, const std::optional<std::string>& extra,
    const std::optional<std::string>& summary,
    const AIDesktopDescription& desktop = AIDesktopDescription::shared());
[[nodiscard]] PackedHistory packHistory(const std::vector<AIMessage>& messages,
                                        std::int64_t keepRecentTurns, std::int64_t charBudget,
                                        const std::optional<std::string>& existingSummary);

// The one text a reply bubble shows, picked from the action parser's prose, the reply parser's
// answer and the action block's summary.
[[nodiscard]] std::string composeDisplay(std::string_view primary, std::string_view secondary,
                                         const std::optional<std::string>& payloadSummary,
                                         bool hasActions);
// The trimmed text, or empty for a placeholder such as "（已思考完毕）" or "()".
[[nodiscard]] std::string stripParenOnlyPlaceholder(std::string_view text);

// A short factual picture of the machine for the model, from one snapshot as of `now`.
[[nodiscard]] std::string monitorSnapshotTextSync(const MonitorSnapshot& snapshot,
                                                  Clock::WallTime now);
[[nodiscard]] std::string monitorSnapshotTextSync(const MonitorSnapshot& snapshot);

}  // namespace corvane::AIClient
