/*
 * Sends one chat turn to a chat-completions server over HTTP and turns the reply into an assistant
 * message. `chat` has `makeRequest` resolve the endpoint, apply the refusals and build the body,
 * then passes a shared `Exchange` to `send`. `interpret` receives the result and either completes
 * or sends once more. A successful body goes through `parseAssistant`, which separates thinking,
 * answer and actions. What a retry needs lives in the `Exchange`, so nothing is kept here between
 * calls. `testConnection` takes the same path and reports with a sentence instead of a message.
 */
#include "Services/AI/AIClient.hpp"

#include <memory>

#include <nlohmann/json.hpp>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIEndpointPolicy.hpp"
#include "Services/AI/AIReplyParser.hpp"
#include "Services/AI/LocalServerOwner.hpp"
#include "Services/AI/TovikActionParser.hpp"

namespace corvane::AIClient {
namespace {

using Kind = AIClientError::Kind;
using Json = nlohmann::ordered_json;

// A loopback server is accepted as it is, one on the private network only after the privacy
// acknowledgement, and other kinds not at all. The endpoint carries no key, and its last member,
// `useLocal`, is true for loopback only.
std::optional<ResolvedEndpoint> resolveLocal(const AISettings& settings) {
  if (!settings.isConfiguredForLocal()) {
    return std::nullopt;
  }
  const AIEndpointKind kind = AIEndpointPolicy::classify(settings.localEndpoint).kind;
  if (kind == AIEndpointKind::loopback ||
      (kind == AIEndpointKind::privateLAN && settings.cloudPrivacyAcknowledged)) {
    return ResolvedEndpoint{settings.localEndpoint, settings.localModel, std::nullopt,
                            kind == AIEndpointKind::loopback};
  }
  return std::nullopt;
}

// Loopback needs no acknowledgement, the private network needs it, and a remote host needs both it
// and TLS. An HTTPS remote without the acknowledgement therefore gives no endpoint. `useLocal`
// stays false even for loopback, since these are the cloud settings.
std::optional<ResolvedEndpoint> resolveCloud(const AISettings& settings) {
  if (!settings.isConfiguredForCloud()) {
    return std::nullopt;
  }
  const AIEndpointPolicy::Classification place = AIEndpointPolicy::classify(settings.baseURL);
  const bool allowed =
      place.kind == AIEndpointKind::loopback ||
      (place.kind == AIEndpointKind::privateLAN && settings.cloudPrivacyAcknowledged) ||
      (place.kind == AIEndpointKind::remote && place.usesTLS && settings.cloudPrivacyAcknowledged);
  if (!allowed) {
    return std::nullopt;
  }
  return ResolvedEndpoint{settings.baseURL, settings.cloudModel, settings.apiKey, false};
}

// The body decoded as UTF-8, cut to 280 characters.
std::string excerpt(const std::string& body) {
  // A body that is not valid UTF-8 is treated like an empty one and gives the placeholder below,
  // so no broken bytes reach the error text.
  std::string text = Text::isValidUTF8(body) ? body : std::string();
  if (Text::characterCount(text) > 280) {
    text = Text::characterPrefix(text, 280) + "…";
  }
  return text.empty() ? "无响应体" : text;
}

// Keeps a cancellation apart from a network failure, so that the caller can tell a stopped turn
// from a broken one.
AIClientError transportError(const PlatformError& error) {
  if (error.domain == HttpClient::errorDomain && error.code == HttpClient::cancelled) {
    return AIClientError::of(Kind::cancelled);
  }
  return AIClientError::network(error.message);
}

// One exchange in flight: the request as sent and whether it may still be retried without the
// reasoning members.
struct Exchange {
  // Not owned: the client must outlive the exchange, because a retry uses it again.
  HttpClient* client;
  HttpRequest request;
  // The same content as `request.body` in parsed form, so that the retry can remove members and
  // serialise again.
  Json body;
  ChatCompletion completion;
  CancellationToken token;
};

// Declared ahead because `interpret` and `send` call each other; `isRetry` limits that to one
// extra round.
void send(std::shared_ptr<Exchange> exchange, bool isRetry);

// Each path either calls the completion once and returns or passes the exchange on to a second
// `send`. Redirects are reported as errors and not followed here.
void interpret(const std::shared_ptr<Exchange>& exchange, bool isRetry,
               Result<HttpResponse> result) {
  if (!result) {
    exchange->completion(Unexpected(transportError(result.error())));
    return;
  }
  const HttpResponse& response = *result;
  if (response.statusCode >= 300 && response.statusCode <= 399) {
    exchange->completion(Unexpected(AIClientError::redirectBlocked(response.statusCode)));
    return;
  }
  if (response.isSuccess()) {
    exchange->completion(parseAssistant(response.body));
    return;
  }
  // Covers servers that answer 400 to the reasoning members. A light request carries both; after a
  // 400 both are erased and the rest is sent again. A second 400 arrives with `isRetry` true and
  // is reported as an HTTP error, as is a 400 to a body without these members.
  if (!isRetry && response.statusCode == 400 &&
      (exchange->body.contains("reasoning_effort") || exchange->body.contains("enable_thinking"))) {
    exchange->body.erase("reasoning_effort");
    exchange->body.erase("enable_thinking");
    exchange->request.body = exchange->body.dump();
    send(exchange, true);
    return;
  }
  exchange->completion(
      Unexpected(AIClientError::http(response.statusCode, excerpt(response.body))));
}

void send(std::shared_ptr<Exchange> exchange, bool isRetry) {
  // The client, a copy of the request and the token are taken out before the call, because the
  // callback's capture moves `exchange` away and the order in which arguments are evaluated is not
  // fixed. The request is copied, not moved, since a retry needs it.
  HttpClient& client = *exchange->client;
  HttpRequest request = exchange->request;
  CancellationToken token = exchange->token;
  client.send(
      std::move(request),
      [exchange = std::move(exchange), isRetry](Result<HttpResponse> result) {
        interpret(exchange, isRetry, std::move(result));
      },
      std::move(token));
}

// A missing member and one of another type, such as a null `content`, both give no value, so
// callers need a single check.
std::optional<std::string> textMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? std::optional(found->get<std::string>())
                                                     : std::nullopt;
}

AIMessage assistantMessage(const std::string& content,
                           const std::optional<std::string>& reasoning) {
  const AIReplyParser::Parsed split = AIReplyParser::displayText(content);
  std::string joined;
  // Thinking found inside the content comes first, then the separate reasoning member: "a" and "b"
  // give "a\nb", and empty parts add no line break.
  for (const std::optional<std::string>& part : {split.thinking, reasoning}) {
    if (part && !part->empty()) {
      joined += (joined.empty() ? "" : "\n") + *part;
    }
  }
  // Parses the whole content, not `split.answer`; `composeDisplay` then gets both texts, the
  // payload's summary and whether there are actions.
  const TovikActionParser::Parsed parsed = TovikActionParser::parse(content);
  AIMessage message;
  message.role = AIMessage::Role::assistant;
  message.thinking = joined.empty() ? split.thinking : std::optional(joined);
  message.content =
      composeDisplay(parsed.displayText, split.answer,
                     parsed.payload ? std::optional(parsed.payload->summary) : std::nullopt,
                     parsed.payload && !parsed.payload->actions.empty());
  message.date = SystemClock().now();
  if (parsed.payload) {
    message.actions = parsed.payload->actions;
  }
  return message;
}

}  // namespace

// Chooses by settings alone. `localFirst` turns to the cloud settings when the local ones yield no
// endpoint, not when a local request fails later.
std::optional<ResolvedEndpoint> resolveEndpoint(const AISettings& settings) {
  if (!settings.enabled) {
    return std::nullopt;
  }
  switch (settings.mode) {
    case AISettings::Mode::localFirst:
      if (auto local = resolveLocal(settings)) {
        return local;
      }
      return resolveCloud(settings);
    case AISettings::Mode::localOnly:
      return resolveLocal(settings);
    case AISettings::Mode::cloud:
      return resolveCloud(settings);
    case AISettings::Mode::off:
      return std::nullopt;
  }
  // Reached only if `mode` holds a value outside the enumeration.
  return std::nullopt;
}

// Turns the configured base into the full chat address, or gives `badURL` if it cannot be
// normalised, is not allowed or does not parse.
Expected<std::string, AIClientError> chatURL(std::string_view base) {
  std::optional<std::string> text = AIEndpointPolicy::normalizedBaseURLString(base);
  if (!text || !AIEndpointPolicy::classify(*text).isRequestAllowed()) {
    return Unexpected(AIClientError::of(Kind::badURL));
  }
  // Trailing slashes go first, or the "/v1" test below would miss "/v1/" and add a second "/v1". A
  // base ending in "/v1/" thus gets "/chat/completions", one without a path gets
  // "/v1/chat/completions", and one that already contains "/chat/completions" keeps its path.
  while (!text->empty() && text->back() == '/') {
    text->pop_back();
  }
  if (text->find("/chat/completions") == std::string::npos) {
    *text += text->ends_with("/v1") ? "/chat/completions" : "/v1/chat/completions";
  }
  const std::optional<ParsedURL> url = ParsedURL::parse(*text);
  if (!url) {
    return Unexpected(AIClientError::of(Kind::badURL));
  }
  return url->text;
}

std::string requestBody(const ChatRequest& request, const ResolvedEndpoint& endpoint) {
  // Packs the history to the configured number of turns and character budget. The summary that
  // comes out goes into the system prompt, which must be the first message, and only `recent` is
  // sent as messages.
  const PackedHistory packed =
      packHistory(request.messages, request.settings.keepRecentTurns,
                  request.settings.historyCharBudget, request.rollingSummary);
  Json messages = Json::array();
  messages.push_back(
      {{"role", "system"},
       {"content", systemPrompt(request.intensity, request.systemExtra, packed.summary)}});
  for (const AIMessage& message : packed.recent) {
    messages.push_back({{"role", rawValue(message.role)}, {"content", message.apiContent()}});
  }
  // A key of nothing but white space counts as none, matching the trimming in `makeRequest`.
  const bool hasKey =
      endpoint.apiKey && !Text::trimmingWhitespaceAndNewlines(*endpoint.apiKey).empty();
  Json body = {{"model", endpoint.model}, {"messages", std::move(messages)}};
  // Light and standard ask for effort "none" without a key; deep asks for "high" either way.
  // Standard with a key, for example, sends 0.4, 900 and "medium" and leaves `enable_thinking`
  // out. A reasoning member added here must also be erased in `interpret`, or the retry would send
  // it again.
  switch (request.intensity) {
    case AIIntensity::light:
      body["temperature"] = 0.2;
      body["max_tokens"] = 400;
      body["reasoning_effort"] = hasKey ? "low" : "none";
      body["enable_thinking"] = false;
      break;
    case AIIntensity::standard:
      body["temperature"] = 0.4;
      body["max_tokens"] = 900;
      body["reasoning_effort"] = hasKey ? "medium" : "none";
      break;
    case AIIntensity::deep:
      body["temperature"] = 0.5;
      body["max_tokens"] = 1800;
      body["reasoning_effort"] = "high";
      body["enable_thinking"] = true;
      break;
  }
  return body.dump();
}

Expected<HttpRequest, AIClientError> makeRequest(const ChatRequest& request,
                                                 const Transport& transport) {
  const auto refuse = [](Kind kind) { return Unexpected(AIClientError::of(kind)); };
  // Checked before the endpoint is resolved, because `resolveEndpoint` gives nothing for these
  // cases too and the caller would see `notConfigured` instead of `disabled`.
  if (!request.settings.enabled || request.settings.mode == AISettings::Mode::off) {
    return refuse(Kind::disabled);
  }
  const std::optional<ResolvedEndpoint> endpoint = resolveEndpoint(request.settings);
  if (!endpoint) {
    return refuse(Kind::notConfigured);
  }
  const AIEndpointPolicy::Classification place = AIEndpointPolicy::classify(endpoint->base);
  if (place.kind == AIEndpointKind::invalid ||
      (place.kind == AIEndpointKind::remote && !place.usesTLS)) {
    return refuse(Kind::badURL);
  }
  if (place.requiresRemotePrivacyAck() && !request.settings.cloudPrivacyAcknowledged) {
    return refuse(Kind::notConfigured);
  }
  Expected<std::string, AIClientError> url = chatURL(endpoint->base);
  if (!url) {
    return Unexpected(url.error());
  }
  // The prompt carries the machine's context: never to a local port another account holds, nor
  // to one whose owner cannot be told.
  switch (LocalServerOwner::of(*url, transport.procRoot)) {
    case LocalServerOwner::Verdict::foreign:
      return refuse(Kind::foreignServer);
    case LocalServerOwner::Verdict::unknown:
      return refuse(Kind::unverifiedServer);
    case LocalServerOwner::Verdict::notLoopback:
    case LocalServerOwner::Verdict::own:
    case LocalServerOwner::Verdict::vacant:
      break;
  }
  HttpRequest http;
  http.method = "POST";
  http.url = std::move(url).value();
  http.headers = {{"Content-Type", "application/json"}};
  // The key goes out trimmed (a pasted line break would split the header), and never over plain
  // HTTP to another machine.
  const std::string key = Text::trimmingWhitespaceAndNewlines(endpoint->apiKey.value_or(""));
  if (!key.empty() && !place.isLANHTTPRisk()) {
    http.headers.emplace_back("Authorization", "Bearer " + key);
  }
  http.body = requestBody(request, *endpoint);
  // No total limit is requested, only an idle one: the transport's value if given, otherwise 120
  // seconds for deep and 60 for the other intensities.
  http.withoutTotalTimeout = true;
  http.idleTimeout = transport.idleTimeout.value_or(request.intensity == AIIntensity::deep
                                                        ? std::chrono::seconds(120)
                                                        : std::chrono::seconds(60));
  return http;
}

// A refused request calls `completion` before this function returns; otherwise it is called from
// the client's callback. Callers must be ready for both.
void chat(ChatRequest request, ChatCompletion completion, CancellationToken token,
          Transport transport) {
  Expected<HttpRequest, AIClientError> http = makeRequest(request, transport);
  if (!http) {
    completion(Unexpected(http.error()));
    return;
  }
  auto exchange = std::make_shared<Exchange>();
  exchange->client = transport.client != nullptr ? transport.client : &HttpClient::shared();
  exchange->request = std::move(http).value();
  // Reads back the text that `requestBody` has just serialised, so this parse, which would throw
  // on bad input, gets valid JSON.
  exchange->body = Json::parse(exchange->request.body);
  exchange->completion = std::move(completion);
  exchange->token = std::move(token);
  send(std::move(exchange), false);
}

// Accepts two reply shapes: the first entry of `choices` with its `message`, then a `message` at
// the top level. Without a string `content` in either, the result is `emptyResponse`; an empty
// string still yields a message.
Expected<AIMessage, AIClientError> parseAssistant(std::string_view body) {
  // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
  // check turns into an error.
  const nlohmann::json root = nlohmann::json::parse(body, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return Unexpected(AIClientError::of(Kind::emptyResponse));
  }
  const auto choices = root.find("choices");
  // The emptiness test has to precede `front()`, which is undefined on an empty array.
  if (choices != root.end() && choices->is_array() && !choices->empty() &&
      choices->front().is_object()) {
    const auto message = choices->front().find("message");
    if (message != choices->front().end() && message->is_object()) {
      if (const auto content = textMember(*message, "content")) {
        std::optional<std::string> reasoning = textMember(*message, "reasoning_content");
        if (!reasoning) {
          reasoning = textMember(*message, "reasoning");
        }
        return assistantMessage(*content, reasoning);
      }
    }
  }
  const auto message = root.find("message");
  if (message != root.end() && message->is_object()) {
    if (const auto content = textMember(*message, "content")) {
      return assistantMessage(*content, std::nullopt);
    }
  }
  return Unexpected(AIClientError::of(Kind::emptyResponse));
}

// Goes through `chat`, so the refusals and the retry of a real turn apply to the probe as well.
// The completion receives a localised sentence for success and failure alike.
void testConnection(const AISettings& settings, std::function<void(std::string)> completion,
                    CancellationToken token, Transport transport) {
  const bool english = currentAppLanguage() == AppLanguage::english;
  AIMessage probe;
  probe.role = AIMessage::Role::user;
  probe.content = english ? "Reply with only: ok" : "请只回复：ok";
  probe.date = SystemClock().now();
  ChatRequest request{.messages = {probe},
                      .settings = settings,
                      .intensity = AIIntensity::light,
                      .systemExtra = english ? "Connectivity test. Reply with one word: ok."
                                             : "你是连通性测试。只回复一个词 ok。",
                      .rollingSummary = std::nullopt};
  chat(
      std::move(request),
      [completion = std::move(completion)](ChatResult result) {
        if (!result) {
          completion(L10n::format("settings.test_fail", {result.error().errorDescription()}));
          return;
        }
        const std::string& content = result->content;
        // Any text passes, not only "ok", unless it is blank or equals the `chat.empty_model`
        // text. The success sentence quotes at most 80 characters of it.
        if (!Text::trimmingWhitespaceAndNewlines(content).empty() &&
            content != L10n::string("chat.empty_model")) {
          completion(L10n::format("settings.test_ok", {Text::characterPrefix(content, 80)}));
          return;
        }
        completion(L10n::format("settings.test_fail",
                                {AIClientError::of(Kind::emptyResponse).errorDescription()}));
      },
      std::move(token), transport);
}

}  // namespace corvane::AIClient
