/*
 * Runs HttpClient against a real HTTP server on the loopback interface and checks what its
 * completion callback receives. The fixture registers the routes and starts the server before each
 * test, and its gate holds back replies that must not arrive. Most tests go through fetch(), which
 * turns the callback into a blocking call, and errorCode(), which reduces a failed result to its
 * code. Tests about cancelling and destroying call send() directly, because they have to act while
 * the request is pending.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::Gate;
using testing::LoopbackHttpServer;

// Sends `request` and waits for its one completion.
Result<HttpResponse> fetch(HttpClient& client, HttpRequest request) {
  // The callback shares ownership of the promise, so a completion that arrives after the wait
  // below has given up still finds a live promise instead of a dead stack frame.
  auto promise = std::make_shared<std::promise<Result<HttpResponse>>>();
  auto future = promise->get_future();
  client.send(std::move(request),
              [promise](Result<HttpResponse> result) { promise->set_value(std::move(result)); });
  if (future.wait_for(60s) != std::future_status::ready) {
    ADD_FAILURE() << "no completion";
    return Unexpected(PlatformError{"test", 0, "no completion", nullptr});
  }
  return future.get();
}

// A loopback port that was free a moment ago and that nobody listens on.
int unusedLoopbackPort() {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM, 0));
  // Zero-initialised, so sin_port is 0 and bind() lets the kernel pick a free port. getsockname()
  // then overwrites the address with the port actually chosen, in network byte order, hence the
  // ntohs() on return.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "cannot bind a loopback port";
  }
  return ntohs(address.sin_port);
}

// Yields the code of a failed result. An unexpected success is recorded as a test failure and
// yields 0. Calling error() on such a result is avoided, and the calling test goes on to its next
// check.
int errorCode(const Result<HttpResponse>& result) {
  EXPECT_FALSE(result.hasValue());
  return result.hasValue() ? 0 : result.error().code;
}

class HttpClientTests : public ::testing::Test {
 protected:
  LoopbackHttpServer server;
  Gate release;

  void SetUp() override {
    // Sends two request headers back, X-Name in the body and User-Agent in a reply header, so a
    // test can see what went over the wire. Without X-Name the body is just "hello " with its
    // trailing space, which several tests below expect.
    server.server().Get("/hello", [](const httplib::Request& request, httplib::Response& reply) {
      reply.set_header("X-Echo-Agent", request.get_header_value("User-Agent"));
      reply.set_content("hello " + request.get_header_value("X-Name"), "text/plain");
    });
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& reply) {
      reply.status = 404;
      reply.set_content("not here", "text/plain");
    });
    server.server().Post("/echo", [](const httplib::Request& request, httplib::Response& reply) {
      reply.set_content(request.method + ":" + request.body, "text/plain");
    });
    server.server().Put("/echo", [](const httplib::Request& request, httplib::Response& reply) {
      reply.set_content(request.method + ":" + request.body, "text/plain");
    });
    server.server().Get("/moved", [](const httplib::Request&, httplib::Response& reply) {
      reply.set_redirect("/hello");
    });
    // Redirects to itself, so following it can end only through the client's redirect limit.
    server.server().Get("/loop", [](const httplib::Request&, httplib::Response& reply) {
      reply.set_redirect("/loop");
    });
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& reply) {
      reply.set_content(std::string(100'000, 'x'), "text/plain");
    });
    // Sends nothing until the gate opens in TearDown(), so while a test body runs, a request to
    // this route can end only by time-out, cancellation or the client's destruction.
    server.server().Get("/slow", [this](const httplib::Request&, httplib::Response& reply) {
      release.wait();
      reply.set_content("late", "text/plain");
    });
    // Not a text type, so the server does not compress and hold back what it writes.
    server.server().Get("/trickle", [](const httplib::Request&, httplib::Response& reply) {
      reply.set_chunked_content_provider("application/octet-stream",
                                         [](std::size_t, httplib::DataSink& sink) {
                                           // Six single bytes, each after a pause of 500 ms: the
                                           // body takes about 3 s in total, yet no gap between two
                                           // bytes is much longer than half a second. The idle
                                           // time-out test relies on both numbers.
                                           for (int step = 0; step < 6; ++step) {
                                             std::this_thread::sleep_for(500ms);
                                             sink.write("x", 1);
                                           }
                                           sink.done();
                                           return true;
                                         });
    });
    server.server().Get("/stall", [](const httplib::Request&, httplib::Response& reply) {
      reply.set_chunked_content_provider("application/octet-stream",
                                         [](std::size_t, httplib::DataSink& sink) {
                                           // One byte goes out first, so the reply has begun
                                           // before the 3 s of silence. A time-out here is
                                           // therefore about a stalled body, not about a missing
                                           // answer.
                                           sink.write("x", 1);
                                           std::this_thread::sleep_for(3s);
                                           sink.done();
                                           return true;
                                         });
    });
    server.start();
  }

  void TearDown() override {
    // The gate opens before the server is stopped, because a /slow handler may still be blocked on
    // it, even when its client gave up long ago.
    release.open();
    server.stop();
  }
};

TEST_F(HttpClientTests, AnswersWithStatusHeadersAndBodyWhateverTheStatus) {
  HttpClient client;
  auto hello = fetch(client, {.url = server.url("/hello"),
                              .headers = {{"X-Name", "corvane"}, {"User-Agent", "Corvane/1.0"}}});
  // gtest evaluates the streamed message only when the assertion fails, so error() is called only
  // on a result that holds an error.
  ASSERT_TRUE(hello.hasValue()) << hello.error().message;
  EXPECT_EQ(hello->statusCode, 200);
  EXPECT_TRUE(hello->isSuccess());
  EXPECT_EQ(hello->body, "hello corvane");
  // Looked up in lower case although the server sent X-Echo-Agent: header names compare without
  // regard to case.
  EXPECT_EQ(hello->header("x-echo-agent"), "Corvane/1.0");
  EXPECT_EQ(hello->url, server.url("/hello"));

  // A 404 is a completed exchange: the result holds a value, and only isSuccess() tells it from a
  // 200. Errors are kept for requests that got no usable reply.
  auto missing = fetch(client, {.url = server.url("/missing")});
  ASSERT_TRUE(missing.hasValue());
  EXPECT_EQ(missing->statusCode, 404);
  EXPECT_FALSE(missing->isSuccess());
  EXPECT_EQ(missing->body, "not here");
}

TEST_F(HttpClientTests, SendsBodiesWithTheGivenMethod) {
  HttpClient client;
  // Designated initializers must follow the order in which HttpRequest declares its fields, so
  // method comes before url and body after it. Fields left out keep their defaults.
  auto posted = fetch(client, {.method = "POST", .url = server.url("/echo"), .body = "{\"a\":1}"});
  ASSERT_TRUE(posted.hasValue());
  EXPECT_EQ(posted->body, "POST:{\"a\":1}");
  auto put = fetch(client, {.method = "PUT", .url = server.url("/echo"), .body = "data"});
  ASSERT_TRUE(put.hasValue());
  EXPECT_EQ(put->body, "PUT:data");
}

TEST_F(HttpClientTests, FollowsRedirectsOnlyWhenAllowed) {
  HttpClient client;
  auto unfollowed = fetch(client, {.url = server.url("/moved")});
  ASSERT_TRUE(unfollowed.hasValue());
  EXPECT_EQ(unfollowed->statusCode, 302);
  EXPECT_EQ(unfollowed->header("Location"), "/hello");

  auto followed = fetch(client, {.url = server.url("/moved"), .followRedirects = true});
  ASSERT_TRUE(followed.hasValue());
  EXPECT_EQ(followed->statusCode, 200);
  EXPECT_EQ(followed->body, "hello ");
  // The reply reports the address that finally answered, not the one asked for; the first request
  // above, which was not followed, shows the redirect itself.
  EXPECT_EQ(followed->url, server.url("/hello"));
  EXPECT_FALSE(followed->header("Location").has_value()) << "headers of the final reply only";

  // Every hop of /loop leads to another, so with a limit of 3 the client has to give up, and it
  // reports an error rather than handing back the last 302.
  EXPECT_EQ(
      errorCode(fetch(
          client, {.url = server.url("/loop"), .followRedirects = true, .maximumRedirects = 3})),
      HttpClient::tooManyRedirects);
}

TEST_F(HttpClientTests, ARedirectPolicyDecidesEachHopAndARefusedHopAnswers) {
  server.server().Get("/away", [](const httplib::Request&, httplib::Response& reply) {
    reply.set_redirect("http://example.invalid/elsewhere", 307);
  });
  HttpClient client;
  std::vector<std::string> asked;
  // Notes each address it is asked about, then allows only plain http on 127.0.0.1. The notes are
  // read after fetch() has returned, when the request that wrote them is complete.
  const auto onlyLocal = [&asked](std::string_view next) {
    asked.emplace_back(next);
    return next.starts_with("http://127.0.0.1:");
  };
  auto local = fetch(
      client, {.url = server.url("/moved"), .followRedirects = true, .redirectPolicy = onlyLocal});
  ASSERT_TRUE(local.hasValue()) << local.error().message;
  EXPECT_EQ(local->statusCode, 200);
  EXPECT_EQ(local->body, "hello ");
  // A relative Location is resolved before the policy sees it.
  EXPECT_EQ(asked, std::vector<std::string>{server.url("/hello")});

  asked.clear();
  // The .invalid domain is reserved and never resolves, so actually following this hop would end
  // in a connection error. Getting the 307 with its own URL and Location shows that the client
  // stopped at the refusal.
  auto refused = fetch(
      client, {.url = server.url("/away"), .followRedirects = true, .redirectPolicy = onlyLocal});
  ASSERT_TRUE(refused.hasValue()) << refused.error().message;
  EXPECT_EQ(refused->statusCode, 307);
  EXPECT_EQ(refused->header("Location"), "http://example.invalid/elsewhere");
  EXPECT_EQ(refused->url, server.url("/away"));
  EXPECT_EQ(asked, std::vector<std::string>{"http://example.invalid/elsewhere"});

  // Without following, the policy is never asked.
  asked.clear();
  auto unfollowed = fetch(client, {.url = server.url("/moved"), .redirectPolicy = onlyLocal});
  ASSERT_TRUE(unfollowed.hasValue());
  EXPECT_EQ(unfollowed->statusCode, 302);
  EXPECT_TRUE(asked.empty());
}

TEST_F(HttpClientTests, AReplyThatNeverComesTimesOut) {
  HttpClient client;
  const auto started = std::chrono::steady_clock::now();
  // /slow does not answer by itself, so the 300 ms limit has to end the request. The 30 s bound
  // below is generous for a busy machine, yet well under the 60 s after which fetch() gives up.
  EXPECT_EQ(errorCode(fetch(client, {.url = server.url("/slow"), .timeout = 300ms})),
            HttpClient::timedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);

  // The request names no time-out of its own, so the limit given to the client applies.
  HttpClient impatient(HttpClient::Options{.defaultTimeout = 300ms});
  EXPECT_EQ(errorCode(fetch(impatient, {.url = server.url("/slow")})), HttpClient::timedOut);
}

// A reply that trickles in keeps an idle time-out from firing however long it takes in total; a
// reply that stalls ends with `timedOut` even without a total limit.
TEST_F(HttpClientTests, TheIdleTimeOutEndsOnlyAStalledReply) {
  // The default of 1500 ms is shorter than the 3 s that /trickle needs, so the first request
  // succeeds only if withoutTotalTimeout really lifts the total limit. Its 500 ms gaps stay below
  // the idle limit of 1 s.
  HttpClient client(HttpClient::Options{.defaultTimeout = 1500ms});

  auto trickled = fetch(
      client, {.url = server.url("/trickle"), .withoutTotalTimeout = true, .idleTimeout = 1s});
  ASSERT_TRUE(trickled.hasValue()) << trickled.error().message;
  EXPECT_EQ(trickled->body, "xxxxxx");

  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(
      errorCode(fetch(
          client, {.url = server.url("/stall"), .withoutTotalTimeout = true, .idleTimeout = 1s})),
      HttpClient::timedOut);
  // The server ends the stalled reply after 3 s, so finishing within 2900 ms shows that the idle
  // limit of 1 s ended it and not the server.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2900ms);
}

TEST_F(HttpClientTests, CancellingEndsTheRequestOnceWithCancelled) {
  HttpClient client;
  // Atomic because the completion may run on a thread other than the test's.
  std::atomic<int> calls = 0;
  std::promise<int> byTask;
  HttpTask task = client.send({.url = server.url("/slow")}, [&](Result<HttpResponse> result) {
    calls += 1;
    byTask.set_value(result.hasValue() ? 0 : result.error().code);
  });
  task.cancel();
  task.cancel();
  // Taking the future only now is fine: the promise keeps a value that was set earlier.
  auto taskOutcome = byTask.get_future();
  ASSERT_EQ(taskOutcome.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(taskOutcome.get(), HttpClient::cancelled);

  CancellationSource source;
  std::promise<int> byToken;
  client.send(
      {.url = server.url("/slow")},
      [&](Result<HttpResponse> result) {
        byToken.set_value(result.hasValue() ? 0 : result.error().code);
      },
      source.get_token());
  source.request_stop();
  auto tokenOutcome = byToken.get_future();
  ASSERT_EQ(tokenOutcome.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(tokenOutcome.get(), HttpClient::cancelled);

  // Checked only after a second request has run to its end, which leaves time for a wrong extra
  // completion of the first one to show up.
  EXPECT_EQ(calls, 1) << "a second cancel() must not complete again";

  // A token that is already stopped never sends anything.
  std::promise<int> early;
  client.send(
      {.url = server.url("/hello")},
      [&](Result<HttpResponse> result) {
        early.set_value(result.hasValue() ? 0 : result.error().code);
      },
      source.get_token());
  EXPECT_EQ(early.get_future().get(), HttpClient::cancelled);
}

TEST_F(HttpClientTests, DestroyingTheClientCancelsWhatIsStillRunning) {
  // Declared outside the block so that it outlives the client, whose destruction is what triggers
  // the completion.
  std::promise<int> outcome;
  {
    HttpClient client;
    client.send({.url = server.url("/slow")}, [&](Result<HttpResponse> result) {
      outcome.set_value(result.hasValue() ? 0 : result.error().code);
    });
  }
  auto future = outcome.get_future();
  // A wait of zero seconds succeeds only if the callback ran before the client's destructor
  // returned. Owners may thus free what their callbacks use once the client is gone.
  ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(future.get(), HttpClient::cancelled);
}

TEST_F(HttpClientTests, BodiesAreCappedOrStreamed) {
  HttpClient client;
  EXPECT_EQ(errorCode(fetch(client, {.url = server.url("/big"), .maximumBodyBytes = 1000})),
            HttpClient::responseTooLarge);
  // The cap is inclusive: a body of exactly 100,000 bytes passes a limit of 100,000.
  auto fits = fetch(client, {.url = server.url("/big"), .maximumBodyBytes = 100'000});
  ASSERT_TRUE(fits.hasValue());
  EXPECT_EQ(fits->body.size(), 100'000u);

  // With onBodyChunk set, the bytes go to the callback and the body of the result stays empty.
  // Returning false from the callback, as in the last request here, ends the request as cancelled.
  std::size_t streamed = 0;
  auto whole =
      fetch(client, {.url = server.url("/big"), .onBodyChunk = [&](std::string_view chunk) {
                       streamed += chunk.size();
                       return true;
                     }});
  ASSERT_TRUE(whole.hasValue());
  EXPECT_EQ(streamed, 100'000u);
  EXPECT_TRUE(whole->body.empty());

  EXPECT_EQ(errorCode(fetch(client, {.url = server.url("/big"),
                                     .onBodyChunk = [](std::string_view) { return false; }})),
            HttpClient::cancelled);
}

TEST_F(HttpClientTests, AStreamingCallerSeesTheStatusBeforeTheBody) {
  HttpClient client;
  std::vector<std::string> events;
  // Builds a request whose two callbacks write to one list, so the list shows their relative
  // order. The status callback returns true only for 200, which makes a 404 stop before its body.
  const auto record = [&events](const std::string& url) {
    return HttpRequest{.url = url,
                       .onBodyChunk =
                           [&events](std::string_view chunk) {
                             events.push_back("chunk " + std::string(chunk));
                             return true;
                           },
                       .onResponseStart =
                           [&events](int status) {
                             events.push_back("status " + std::to_string(status));
                             return status == 200;
                           }};
  };
  ASSERT_TRUE(fetch(client, record(server.url("/hello"))).hasValue());
  EXPECT_EQ(events, (std::vector<std::string>{"status 200", "chunk hello "}));

  events.clear();
  EXPECT_EQ(errorCode(fetch(client, record(server.url("/missing")))), HttpClient::cancelled);
  EXPECT_EQ(events, std::vector<std::string>{"status 404"}) << "the refused body is not handed on";
}

TEST_F(HttpClientTests, RefusesRequestsThatCannotBeSentSafely) {
  HttpClient client;
  struct Case {
    const char* what;
    HttpRequest request;
    int expected;
  };
  // The port was bound but never listened on, so connecting to it is refused at once instead of
  // running into a time-out.
  const int closedPort = unusedLoopbackPort();
  // The line break in the first value would start a second header line, and the space in "GET /x"
  // would split the request line differently. Both must be refused as invalid, whereas the last
  // case is well formed and fails only on connecting.
  std::vector<Case> cases = {
      {"header injection",
       {.url = server.url("/hello"), .headers = {{"X-A", "b\r\nX-Evil: 1"}}},
       HttpClient::invalidRequest},
      {"bad header name",
       {.url = server.url("/hello"), .headers = {{"X A", "b"}}},
       HttpClient::invalidRequest},
      {"bad method", {.method = "GET /x", .url = server.url("/hello")}, HttpClient::invalidRequest},
      {"file scheme", {.url = "file:///etc/passwd"}, HttpClient::invalidRequest},
      {"not a URL", {.url = "::"}, HttpClient::invalidRequest},
      {"nobody listening",
       {.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/"},
       HttpClient::cannotConnect},
  };
  // Taken by non-const reference because each request is moved into fetch(); a const entry would
  // be copied instead.
  for (auto& entry : cases) {
    EXPECT_EQ(errorCode(fetch(client, std::move(entry.request))), entry.expected) << entry.what;
  }
}

}  // namespace
}  // namespace corvane
