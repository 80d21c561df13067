/*
 * Follows a chat request from the settings to an endpoint, a URL, headers and a body, then over
 * real loopback HTTP and back as a message or an error value. `AIClientTests` turns the callback
 * interface into a blocking call and sets the language, since error texts are compared word for
 * word. `ChatServerTests` adds a server that records each body and key and leaves the answer to
 * `respond`, which a test sets before it starts the server. The server's handlers run beside the
 * test, so what they share is locked, atomic or held at a gate.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <httplib.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIClient.hpp"
#include "Tests/CorvaneTests/Support/ForeignLoopbackServer.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using AIClient::ChatRequest;
using ErrorKind = AIClientError::Kind;
using testing::Gate;
using testing::LoopbackHttpServer;

// Sets no key and leaves the privacy acknowledgement at its default, so a case that needs either
// has to set it itself.
AISettings localSettings(std::string endpoint, std::string model = "llama") {
  AISettings settings;
  settings.mode = AISettings::Mode::localOnly;
  settings.localEndpoint = std::move(endpoint);
  settings.localModel = std::move(model);
  return settings;
}

// Acknowledged unless a test says otherwise, so that a refusal in the other tests has a different
// cause.
AISettings cloudSettings(std::string base, std::string key = "sk-test", bool acknowledged = true) {
  AISettings settings;
  settings.mode = AISettings::Mode::cloud;
  settings.baseURL = std::move(base);
  settings.apiKey = std::move(key);
  settings.cloudModel = "gpt-test";
  settings.cloudPrivacyAcknowledged = acknowledged;
  return settings;
}

AIMessage userMessage(std::string text) {
  AIMessage message;
  message.role = AIMessage::Role::user;
  message.content = std::move(text);
  return message;
}

// One user message with no extra system text and no summary, so a body built from it holds two
// messages: the system prompt and this one.
ChatRequest requestFor(AISettings settings, AIIntensity intensity = AIIntensity::standard) {
  return {.messages = {userMessage("Hello")},
          .settings = std::move(settings),
          .intensity = intensity,
          .systemExtra = std::nullopt,
          .rollingSummary = std::nullopt};
}

class AIClientTests : public ::testing::Test {
 protected:
  // Runs before each test, so a test that switches to Chinese does not change the texts the next
  // one compares.
  void SetUp() override {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }

  // Makes the asynchronous call blocking: the completion puts its result into a promise and the
  // caller waits for it, at most 60 seconds. A transport without a client gets the fixture's own,
  // so tests can set just the other members.
  AIClient::ChatResult chat(ChatRequest request, CancellationToken token = {},
                            AIClient::Transport transport = {}) {
    if (transport.client == nullptr) {
      transport.client = &http;
    }
    std::promise<AIClient::ChatResult> outcome;
    AIClient::chat(
        std::move(request),
        [&outcome](AIClient::ChatResult result) { outcome.set_value(std::move(result)); },
        std::move(token), transport);
    // Taking the future after the call is fine: a result that is already set, as when a request is
    // refused before sending, waits in the promise's shared state.
    auto future = outcome.get_future();
    if (future.wait_for(60s) != std::future_status::ready) {
      ADD_FAILURE() << "no completion";
      return Unexpected(AIClientError::network("no completion"));
    }
    return future.get();
  }

  static AIClientError errorOf(const AIClient::ChatResult& result) {
    EXPECT_FALSE(result.hasValue());
    return result.hasValue() ? AIClientError::network("succeeded") : result.error();
  }

  HttpClient http;
};

// The prompt carries the machine's context; a local port that another account holds gets none of
// it, however its address is written, and the error says why.
TEST_F(AIClientTests, APromptIsNeverSentToALocalServerOfAnotherAccount) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a server of another account needs root to start";
  }
  const auto foreign = testing::ForeignLoopbackServer::start("127.0.0.32", 11434);
  ASSERT_NE(foreign, nullptr);
  // One address in three spellings: plain, with a trailing dot, and with the last part as 040,
  // which is octal for 4 × 8 = 32. Each must lead to the same ownership check.
  for (const char* endpoint :
       {"http://127.0.0.32:11434", "http://127.0.0.32.:11434", "http://127.0.0.040:11434"}) {
    const AIClientError error = errorOf(chat(requestFor(localSettings(endpoint))));
    EXPECT_EQ(error.kind, ErrorKind::foreignServer) << endpoint;
    EXPECT_NE(error.errorDescription().find("Another account"), std::string::npos) << endpoint;
  }
  // Asked of the server itself, because the right error alone would not prove that no byte had
  // been sent.
  EXPECT_TRUE(foreign->requests().empty());
}

TEST_F(AIClientTests, ResolvesTheEndpointThatTheSettingsAllow) {
  using Endpoint = AIClient::ResolvedEndpoint;
  const std::string cloud = "https://api.example.com/v1";
  // An empty `expected` means that the settings allow no endpoint at all. The members of
  // `Endpoint` are the base, the model, the key and a flag that is true here just for a local
  // endpoint on loopback.
  struct Case {
    const char* name;
    AISettings settings;
    std::optional<Endpoint> expected;
  };
  std::vector<Case> cases;
  // Starts from cloud settings that work by themselves, so that the cases below can show when the
  // local endpoint wins and when the cloud takes over.
  AISettings localFirst = cloudSettings(cloud);
  localFirst.mode = AISettings::Mode::localFirst;
  localFirst.localEndpoint = "http://127.0.0.1:11434/v1";
  localFirst.localModel = "llama";
  cases.push_back({"local first, loopback", localFirst,
                   Endpoint{"http://127.0.0.1:11434/v1", "llama", std::nullopt, true}});
  AISettings noLocalModel = localFirst;
  noLocalModel.localModel = "";
  const Endpoint cloudEndpoint{cloud, "gpt-test", "sk-test", false};
  cases.push_back({"local first without a local model", noLocalModel, cloudEndpoint});
  // An address on the local network is not loopback, so the prompt would leave the machine and
  // needs the acknowledgement. The cloud needs it too, which leaves nothing to fall back on.
  AISettings lanUnacknowledged = localFirst;
  lanUnacknowledged.localEndpoint = "http://192.168.1.5:11434/v1";
  lanUnacknowledged.cloudPrivacyAcknowledged = false;
  cases.push_back({"local first, LAN without acknowledgement, cloud unacknowledged too",
                   lanUnacknowledged, std::nullopt});
  // The acknowledgement alone turns the same settings into the network endpoint, ahead of the
  // cloud, and the cloud key is not passed along to it.
  AISettings lanAcknowledged = lanUnacknowledged;
  lanAcknowledged.cloudPrivacyAcknowledged = true;
  cases.push_back({"local first, LAN acknowledged", lanAcknowledged,
                   Endpoint{"http://192.168.1.5:11434/v1", "llama", std::nullopt, false}});
  AISettings localOnlyLAN = localSettings("http://192.168.1.5:11434/v1");
  cases.push_back({"local only, LAN without acknowledgement", localOnlyLAN, std::nullopt});
  cases.push_back({"local only, remote address", localSettings(cloud), std::nullopt});
  cases.push_back({"cloud over https", cloudSettings(cloud), cloudEndpoint});
  cases.push_back(
      {"cloud over plain http", cloudSettings("http://api.example.com/v1"), std::nullopt});
  cases.push_back({"cloud unacknowledged", cloudSettings(cloud, "sk-test", false), std::nullopt});
  cases.push_back({"cloud on loopback needs no acknowledgement",
                   cloudSettings("http://localhost:8080/v1", "k", false),
                   Endpoint{"http://localhost:8080/v1", "gpt-test", "k", false}});
  // `mode` and `enabled` are separate switches; each is tried alone on cloud settings that resolve
  // in the case above, so it must be enough by itself.
  AISettings off = cloudSettings(cloud);
  off.mode = AISettings::Mode::off;
  cases.push_back({"off", off, std::nullopt});
  AISettings disabled = cloudSettings(cloud);
  disabled.enabled = false;
  cases.push_back({"disabled", disabled, std::nullopt});
  for (const Case& entry : cases) {
    EXPECT_EQ(AIClient::resolveEndpoint(entry.settings), entry.expected) << entry.name;
  }
}

// Refusals arrive through the completion like any other outcome. Only the switched-off assistant
// has a kind of its own here; a network address without acknowledgement, plain HTTP to a remote
// host and an unacknowledged cloud all read as not configured.
TEST_F(AIClientTests, RefusalsBeforeSendingAreErrorValues) {
  AISettings disabled = cloudSettings("https://api.example.com/v1");
  disabled.enabled = false;
  EXPECT_EQ(errorOf(chat(requestFor(disabled))).kind, ErrorKind::disabled);
  EXPECT_EQ(errorOf(chat(requestFor(localSettings("http://192.168.1.5:1/v1")))).kind,
            ErrorKind::notConfigured);
  EXPECT_EQ(errorOf(chat(requestFor(cloudSettings("http://api.example.com/v1")))).kind,
            ErrorKind::notConfigured);
  EXPECT_EQ(errorOf(chat(requestFor(cloudSettings("https://api.example.com", "k", false)))).kind,
            ErrorKind::notConfigured);
}

TEST_F(AIClientTests, ChatURLsGetTheCompletionsPath) {
  struct Case {
    const char* base;
    const char* url;
  };
  // A base that already ends in the completions path is kept, one ending in `/v1` gets the rest,
  // and a bare host gets both parts. `localhost` without a scheme is taken as plain HTTP, and the
  // short form 127.1 is written out as 127.0.0.1.
  const Case cases[] = {
      {"https://api.example.com/v1/", "https://api.example.com/v1/chat/completions"},
      {"https://api.example.com/openai/chat/completions",
       "https://api.example.com/openai/chat/completions"},
      {"https://api.example.com", "https://api.example.com/v1/chat/completions"},
      {"localhost:11434", "http://localhost:11434/v1/chat/completions"},
      {"http://127.1:8080/v1", "http://127.0.0.1:8080/v1/chat/completions"},
  };
  for (const Case& entry : cases) {
    const auto url = AIClient::chatURL(entry.base);
    ASSERT_TRUE(url.hasValue()) << entry.base;
    EXPECT_EQ(*url, entry.url) << entry.base;
  }
  // Plain HTTP to a remote name, a foreign scheme and a blank base are all the same error, not a
  // guess at a URL.
  for (const char* bad : {"http://api.example.com/v1", "ftp://x/v1", " "}) {
    const auto url = AIClient::chatURL(bad);
    ASSERT_FALSE(url.hasValue()) << bad;
    EXPECT_EQ(url.error().kind, ErrorKind::badURL) << bad;
  }
}

// The same intensity gives the same temperature and token limit at either kind of endpoint; the
// effort differs, as `standard` asks for "none" locally and "medium" in the cloud.
TEST_F(AIClientTests, BodyMembersFollowIntensityAndEndpoint) {
  struct Case {
    const char* name;
    AISettings settings;
    AIIntensity intensity;
    double temperature;
    int maxTokens;
    const char* effort;
    // Empty means that the body must not contain `enable_thinking` at all, which is different from
    // sending it as false.
    std::optional<bool> thinking;
  };
  const AISettings local = localSettings("http://127.0.0.1:11434/v1");
  const AISettings cloud = cloudSettings("https://api.example.com/v1");
  const Case cases[] = {
      {"local light", local, AIIntensity::light, 0.2, 400, "none", false},
      {"local standard", local, AIIntensity::standard, 0.4, 900, "none", std::nullopt},
      {"local deep", local, AIIntensity::deep, 0.5, 1800, "high", true},
      {"cloud light", cloud, AIIntensity::light, 0.2, 400, "low", false},
      {"cloud standard", cloud, AIIntensity::standard, 0.4, 900, "medium", std::nullopt},
      {"cloud deep", cloud, AIIntensity::deep, 0.5, 1800, "high", true},
  };
  for (const Case& entry : cases) {
    const auto request = AIClient::makeRequest(requestFor(entry.settings, entry.intensity));
    ASSERT_TRUE(request.hasValue()) << entry.name;
    const nlohmann::json body = nlohmann::json::parse(request->body);
    EXPECT_EQ(body["model"], entry.settings.mode == AISettings::Mode::cloud ? "gpt-test" : "llama")
        << entry.name;
    EXPECT_EQ(body["temperature"], entry.temperature) << entry.name;
    EXPECT_EQ(body["max_tokens"], entry.maxTokens) << entry.name;
    EXPECT_EQ(body["reasoning_effort"], entry.effort) << entry.name;
    EXPECT_EQ(body.contains("enable_thinking"), entry.thinking.has_value()) << entry.name;
    if (entry.thinking) {
      EXPECT_EQ(body["enable_thinking"], *entry.thinking) << entry.name;
    }
    // Fatal, because the lines after it index both messages.
    ASSERT_EQ(body["messages"].size(), 2U) << entry.name;
    EXPECT_EQ(body["messages"][0]["role"], "system") << entry.name;
    EXPECT_EQ(body["messages"][1], (nlohmann::json{{"role", "user"}, {"content", "Hello"}}))
        << entry.name;
    // A deep answer may stay silent twice as long. The limit is on silence alone: there is no
    // total limit, so a long reply may go on while data keeps coming.
    EXPECT_EQ(request->idleTimeout, entry.intensity == AIIntensity::deep ? 120s : 60s);
    EXPECT_TRUE(request->withoutTotalTimeout);
  }
}

TEST_F(AIClientTests, TheKeyGoesOutTrimmedAndNeverInTheClearToTheNetwork) {
  // Gives the header's value, or nothing when the request was built without it. The request itself
  // must succeed in each case, so a withheld key does not mean a refused request.
  const auto authorization = [](const AISettings& settings) -> std::optional<std::string> {
    const auto request = AIClient::makeRequest(requestFor(settings));
    EXPECT_TRUE(request.hasValue());
    if (!request) {
      return std::nullopt;
    }
    for (const auto& [name, value] : request->headers) {
      if (name == "Authorization") {
        return value;
      }
    }
    return std::nullopt;
  };
  // The key is trimmed at both ends; a line break left in it could not stand in a header value.
  EXPECT_EQ(authorization(cloudSettings("https://api.example.com/v1", " sk-1\n")), "Bearer sk-1");
  // The same network host as in the next check: over HTTPS it gets the key, over plain HTTP the
  // request is still built but goes without it.
  EXPECT_EQ(authorization(cloudSettings("https://192.168.1.5/v1", "sk-1")), "Bearer sk-1");
  EXPECT_EQ(authorization(cloudSettings("http://192.168.1.5/v1", "sk-1")), std::nullopt)
      << "plain HTTP on the local network";
  EXPECT_EQ(authorization(localSettings("http://127.0.0.1:11434/v1")), std::nullopt);
}

TEST_F(AIClientTests, ErrorDescriptions) {
  EXPECT_EQ(AIClientError::redirectBlocked(302).errorDescription(),
            "AI endpoint redirected (HTTP 302). The request was stopped to protect your data. "
            "Set the final endpoint URL and retry.");
  EXPECT_EQ(AIClientError::of(ErrorKind::disabled).errorDescription(),
            "The assistant is off (turn it on in Settings).");
  EXPECT_EQ(AIClientError::of(ErrorKind::notConfigured).errorDescription(),
            "No API key or local endpoint is set up.");
  EXPECT_EQ(AIClientError::of(ErrorKind::badURL).errorDescription(),
            "The base URL or endpoint is not valid.");
  // The stored language stays Chinese when the test ends; `SetUp` puts English back for the next
  // one.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  EXPECT_EQ(AIClientError::redirectBlocked(307).errorDescription(),
            "AI 端点返回重定向（HTTP 307），已停止转发以保护数据。请配置最终端点地址后重试。");
  EXPECT_EQ(AIClientError::http(500, "无响应体").errorDescription(), "HTTP 500：无响应体");
  // A network error shows its text as it stands, while an HTTP error above puts the status in
  // front.
  EXPECT_EQ(AIClientError::network("boom").errorDescription(), "boom");
  EXPECT_EQ(AIClientError::of(ErrorKind::disabled).errorDescription(), "AI 已关闭（设置里开启）");
  EXPECT_EQ(AIClientError::of(ErrorKind::notConfigured).errorDescription(),
            "未配置 API Key 或本地 Endpoint");
  EXPECT_EQ(AIClientError::of(ErrorKind::badURL).errorDescription(), "Base URL / Endpoint 无效");
  EXPECT_EQ(AIClientError::of(ErrorKind::emptyResponse).errorDescription(),
            L10n::string("chat.empty_model"));
  EXPECT_EQ(AIClientError::of(ErrorKind::unverifiedServer).errorDescription(),
            "无法确认本地 Endpoint 上的服务属于哪个账户，因此没有向它发送任何内容。");
}

TEST_F(AIClientTests, ParsesBothReplyShapes) {
  // The content is split three ways: the `<think>` part goes to `thinking`, the fenced block
  // becomes an action, and what is left, trimmed, is the text. `reasoning_content` is added on a
  // new line, giving "plan\ndeep", and `reasoning` is not used when the other member exists.
  const auto chatShape = AIClient::parseAssistant(R"({"choices":[{"message":{
      "content":"<think>plan</think>Clean it.\n```tovik-json\n{\"summary\":\"s\",\"actions\":[{\"type\":\"cleanup\"}]}\n```",
      "reasoning_content":"deep","reasoning":"ignored"}}]})");
  ASSERT_TRUE(chatShape.hasValue());
  EXPECT_EQ(chatShape->role, AIMessage::Role::assistant);
  EXPECT_EQ(chatShape->content, "Clean it.");
  EXPECT_EQ(chatShape->thinking, "plan\ndeep");
  ASSERT_EQ(chatShape->actions.size(), 1U);
  EXPECT_EQ(chatShape->actions[0].kind, TovikAction::Kind::cleanup);
  EXPECT_FALSE(chatShape->isSummary);

  const auto emptyReasoning = AIClient::parseAssistant(
      R"({"choices":[{"message":{"content":"Hi","reasoning_content":"","reasoning":"r"}}]})");
  ASSERT_TRUE(emptyReasoning.hasValue());
  EXPECT_EQ(emptyReasoning->thinking, std::nullopt) << "an empty reasoning_content still wins";

  // The content in `choices` is a number, not text, so the parser passes over it and takes the
  // top-level `message`.
  const auto messageShape = AIClient::parseAssistant(
      R"({"choices":[{"message":{"content":7}}],"message":{"content":"Hi"}})");
  ASSERT_TRUE(messageShape.hasValue());
  EXPECT_EQ(messageShape->content, "Hi");

  // No body, the wrong outer type, a null content and text that is not JSON all end as an empty
  // response; none of them may throw.
  for (const char* body : {"", "[]", R"({"choices":[{"message":{"content":null}}]})", "not json"}) {
    const auto parsed = AIClient::parseAssistant(body);
    ASSERT_FALSE(parsed.hasValue()) << body;
    EXPECT_EQ(parsed.error().kind, ErrorKind::emptyResponse) << body;
  }
}

// A chat-completions server on loopback that records what it receives.
class ChatServerTests : public AIClientTests {
 protected:
  // Registers the handler but does not start the server, so a test can set `respond` first. The
  // base's `SetUp` has to be called by hand, since this one overrides it.
  void SetUp() override {
    AIClientTests::SetUp();
    server.server().Post("/v1/chat/completions",
                         [this](const httplib::Request& request, httplib::Response& reply) {
                           std::size_t count = 0;
                           {
                             // The lock covers just the recording. `respond` runs after it is
                             // released, because it may block for a long time and the test takes
                             // the same lock to read or clear the bodies.
                             std::lock_guard guard(lock);
                             bodies.push_back(nlohmann::json::parse(request.body));
                             authorizations.push_back(request.get_header_value("Authorization"));
                             count = bodies.size();
                           }
                           respond(count, reply);
                         });
  }

  void TearDown() override {
    // The gate opens first, so that a handler still waiting at it can return before the server is
    // stopped.
    release.open();
    server.stop();
  }

  // Cloud mode on loopback: it carries a key, so the header can be checked, and needs neither
  // HTTPS nor the acknowledgement.
  AISettings settings() const { return cloudSettings(server.url("/v1"), "sk-loop", false); }

  // Must be set before a request arrives. It gets the number of bodies recorded so far, so the
  // first request is 1, and it counts from 1 again after a test clears `bodies`.
  std::function<void(std::size_t, httplib::Response&)> respond;
  std::mutex lock;
  // Filled together with `authorizations`, so one index means the same request in both.
  std::vector<nlohmann::json> bodies;
  std::vector<std::string> authorizations;
  Gate release;
  LoopbackHttpServer server;
};

TEST_F(ChatServerTests, ASuccessfulExchangeSendsTheKeyAndParsesTheReply) {
  respond = [](std::size_t, httplib::Response& reply) {
    reply.set_content(R"({"choices":[{"message":{"content":"Hello there."}}]})",
                      "application/json");
  };
  server.start();
  const auto result = chat(requestFor(settings()));
  ASSERT_TRUE(result.hasValue()) << result.error().errorDescription();
  EXPECT_EQ(result->content, "Hello there.");
  ASSERT_EQ(bodies.size(), 1U);
  EXPECT_EQ(authorizations[0], "Bearer sk-loop");

  // Both lists are emptied so that index 0 is the second exchange.
  bodies.clear();
  authorizations.clear();
  const auto keyless = chat(requestFor(localSettings(server.url("/v1"))));
  ASSERT_TRUE(keyless.hasValue());
  // httplib answers with an empty string for a header that was not sent.
  EXPECT_EQ(authorizations.at(0), "") << "no Authorization without a key";
}

TEST_F(ChatServerTests, AFirst400IsRetriedOnceWithoutReasoningMembers) {
  respond = [](std::size_t count, httplib::Response& reply) {
    if (count == 1) {
      reply.status = 400;
      reply.set_content("unknown field reasoning_effort", "text/plain");
      return;
    }
    reply.set_content(R"({"message":{"content":"ok"}})", "application/json");
  };
  server.start();
  // Light intensity matters here: its body carries `reasoning_effort` and `enable_thinking`, so
  // the retry has both to drop. A standard body has no `enable_thinking`, and its absence later
  // would prove nothing.
  const auto result = chat(requestFor(settings(), AIIntensity::light));
  ASSERT_TRUE(result.hasValue()) << result.error().errorDescription();
  ASSERT_EQ(bodies.size(), 2U);
  EXPECT_TRUE(bodies[0].contains("reasoning_effort"));
  EXPECT_FALSE(bodies[1].contains("reasoning_effort"));
  EXPECT_FALSE(bodies[1].contains("enable_thinking"));
  // The rest of the request is kept: 400 is still the light limit, and the key goes out again.
  EXPECT_EQ(bodies[1]["max_tokens"], 400);
  EXPECT_EQ(authorizations[1], "Bearer sk-loop");
}

TEST_F(ChatServerTests, ASecond400EndsWithTheSecondExcerpt) {
  respond = [](std::size_t count, httplib::Response& reply) {
    reply.status = 400;
    // The two bodies differ so that the error shows which answer it came from. The second is
    // longer than the limit: of 1000 characters 280 are kept, followed by an ellipsis.
    reply.set_content(count == 1 ? "first" : std::string(1000, 'x'), "text/plain");
  };
  server.start();
  const AIClientError error = errorOf(chat(requestFor(settings())));
  EXPECT_EQ(error.kind, ErrorKind::http);
  EXPECT_EQ(error.statusCode, 400);
  EXPECT_EQ(error.text, std::string(280, 'x') + "…");
  // Two requests and no third: the retry happens once, even if it gets another 400.
  EXPECT_EQ(bodies.size(), 2U);
}

TEST_F(ChatServerTests, AnEmpty500HasNoBodyExcerpt) {
  respond = [](std::size_t, httplib::Response& reply) { reply.status = 500; };
  server.start();
  const AIClientError error = errorOf(chat(requestFor(settings())));
  EXPECT_EQ(error, AIClientError::http(500, "无响应体"));
  // Sent once, as a 500 does not lead to the retry that a 400 does.
  EXPECT_EQ(bodies.size(), 1U);
}

// The user's own server on a local port is asked; where the kernel's tables cannot tell whose the
// server is, nothing is sent and the error says why.
TEST_F(ChatServerTests, ALocalServerWhoseOwnerCannotBeToldGetsNoPrompt) {
  respond = [](std::size_t, httplib::Response& reply) {
    reply.set_content(R"({"choices":[{"message":{"content":"Hello there."}}]})",
                      "application/json");
  };
  server.start();
  // One request serves both calls, so the place where the kernel's tables are looked for is the
  // only difference between them.
  const ChatRequest local = requestFor(localSettings(server.url("/v1")));
  const auto own = chat(local);
  ASSERT_TRUE(own.hasValue()) << own.error().errorDescription();
  EXPECT_EQ(bodies.size(), 1U);

  // An empty directory in place of the proc root: the tables are not there, so the owner cannot be
  // found. Unknown is treated as a refusal, not as the user's own.
  const testing::TemporaryDirectory unreadable;
  const AIClientError error = errorOf(chat(local, {}, {.procRoot = unreadable.path()}));
  EXPECT_EQ(error.kind, ErrorKind::unverifiedServer);
  EXPECT_EQ(error.errorDescription(),
            "Corvane cannot tell which account runs the server at the local endpoint, so nothing "
            "was sent to it.");
  // Still the one body from the first call, so the refusal came before anything was sent.
  EXPECT_EQ(bodies.size(), 1U);
  // A remote endpoint is no local server's.
  EXPECT_TRUE(AIClient::makeRequest(requestFor(cloudSettings("https://api.example.com/v1")),
                                    {.procRoot = unreadable.path()})
                  .hasValue());
}

TEST_F(ChatServerTests, RedirectsAreNeverFollowed) {
  LoopbackHttpServer target;
  std::atomic<int> targetHits = 0;
  // Matches a POST to any path, so a followed request would be counted wherever it landed.
  target.server().Post(".*", [&](const httplib::Request&, httplib::Response& reply) {
    ++targetHits;
    reply.set_content(R"({"message":{"content":"stolen"}})", "application/json");
  });
  target.start();
  // Atomic because the test changes it while the server's threads may read it.
  std::atomic<int> status = 302;
  respond = [&](std::size_t, httplib::Response& reply) {
    reply.set_redirect(target.url("/v1/chat/completions"), status.load());
  };
  server.start();
  // A 307 asks the client to repeat the same method and body at the new address, so following it
  // would hand the prompt and the conversation to the target.
  for (const int code : {302, 307}) {
    status = code;
    EXPECT_EQ(errorOf(chat(requestFor(settings()))), AIClientError::redirectBlocked(code));
  }
  EXPECT_EQ(targetHits, 0);
}

TEST_F(ChatServerTests, AStopInEitherRequestEndsOnceWithCancelled) {
  // The number of the request that is held. Earlier ones get a 400, which makes the client retry:
  // with 1 the stop meets the first request, with 2 it meets the retry.
  std::atomic<std::size_t> stallAt = 1;
  std::atomic<int> stalls = 0;
  respond = [&](std::size_t count, httplib::Response& reply) {
    if (count < stallAt) {
      reply.status = 400;
      return;
    }
    ++stalls;
    // The gate stays shut until `TearDown`, so the server cannot end the exchange; the stop has
    // to.
    release.wait();
    reply.status = 500;
  };
  server.start();
  for (const std::size_t stalledRequest : {1U, 2U}) {
    {
      // The count must begin at 1 again in each round, since `respond` compares it with `stallAt`.
      std::lock_guard guard(lock);
      bodies.clear();
    }
    stallAt = stalledRequest;
    // The number of stalls so far. The stopping thread waits for it to change, so the stop always
    // comes while a request is held at the server and not before it was sent.
    const int before = stalls;
    std::stop_source stop;
    std::thread stopper([&] {
      while (stalls == before) {
        std::this_thread::sleep_for(10ms);
      }
      stop.request_stop();
    });
    std::atomic<int> completions = 0;
    std::promise<AIClient::ChatResult> outcome;
    AIClient::chat(requestFor(settings()),
                   [&](AIClient::ChatResult result) {
                     // Only the first result goes into the promise, as setting it twice would
                     // throw inside the client's callback; a second completion shows in the
                     // counter instead.
                     if (++completions == 1) {
                       outcome.set_value(std::move(result));
                     }
                   },
                   stop.get_token(), {.client = &http, .idleTimeout = std::nullopt});
    auto future = outcome.get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(errorOf(future.get()).kind, ErrorKind::cancelled)
        << "stalled request " << stalledRequest;
    stopper.join();
    // Leaves time for a wrong second completion to arrive before the count is read.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(completions, 1);
    std::lock_guard guard(lock);
    // A stop in the first request leaves 1 body, so a cancelled request is not retried; a stop in
    // the second leaves 2.
    EXPECT_EQ(bodies.size(), stalledRequest);
  }
}

TEST_F(ChatServerTests, AnIdleTimeOutEndsOnlyAStalledReply) {
  respond = [](std::size_t count, httplib::Response& reply) {
    // Not a text type, so nothing is compressed and held back.
    reply.set_chunked_content_provider(
        "application/octet-stream", [count](std::size_t, httplib::DataSink& sink) {
          const std::string body = R"({"message":{"content":"slow"}})";
          // Six single bytes, each followed by 0.5 s, take 3 s in all, well over the limit of 1 s,
          // but no gap reaches it, so the reply must come through whole.
          if (count == 1) {
            for (std::size_t sent = 0; sent < 6; ++sent) {
              sink.write(body.data() + sent, 1);
              std::this_thread::sleep_for(500ms);
            }
            sink.write(body.data() + 6, body.size() - 6);
          } else {
            // One byte and then 3 s of silence: the reply has begun, but the gap is over the limit
            // of 1 s.
            sink.write(body.data(), 1);
            std::this_thread::sleep_for(3s);
          }
          // Marks the end of the chunked body; httplib would otherwise call the provider again for
          // more.
          sink.done();
          return true;
        });
  };
  server.start();
  // One second replaces the much longer limit of a normal request, and both exchanges share it, so
  // only the server's pace decides the outcome.
  const AIClient::Transport transport{.client = &http, .idleTimeout = 1s};
  const auto trickled = chat(requestFor(settings()), {}, transport);
  ASSERT_TRUE(trickled.hasValue()) << trickled.error().errorDescription();
  EXPECT_EQ(trickled->content, "slow");

  const AIClientError stalled = errorOf(chat(requestFor(settings()), {}, transport));
  EXPECT_EQ(stalled.kind, ErrorKind::network);
  EXPECT_NE(stalled.text.find("idle"), std::string::npos) << stalled.text;
}

TEST_F(ChatServerTests, TheConnectionTestNeverFails) {
  respond = [](std::size_t, httplib::Response& reply) {
    reply.set_content(R"({"message":{"content":"ok"}})", "application/json");
  };
  server.start();
  // The callback gets a text to show and no error type, so success and failure come back the same
  // way and are told apart by their wording.
  const auto runTest = [&](const AISettings& settings) {
    std::promise<std::string> text;
    AIClient::testConnection(settings, [&](std::string shown) { text.set_value(std::move(shown)); },
                             {}, {.client = &http, .idleTimeout = std::nullopt});
    return text.get_future().get();
  };
  EXPECT_EQ(runTest(settings()), L10n::format("settings.test_ok", {"ok"}));
  ASSERT_EQ(bodies.size(), 1U);
  EXPECT_EQ(bodies[0]["messages"][1]["content"], "Reply with only: ok");
  EXPECT_NE(bodies[0]["messages"][0]["content"].get<std::string>().find(
                "Connectivity test. Reply with one word: ok."),
            std::string::npos);
  // Refused before sending, because the remote base is plain HTTP; the reason is put into the
  // failure text.
  EXPECT_EQ(runTest(cloudSettings("http://api.example.com/v1")),
            L10n::format("settings.test_fail",
                         {AIClientError::of(ErrorKind::notConfigured).errorDescription()}));
}

}  // namespace
}  // namespace corvane
