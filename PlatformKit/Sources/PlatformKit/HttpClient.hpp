// The one HTTP(S) transport of the engines and the application. Requests run asynchronously on
// the client's own worker thread and can be cancelled; every request ends in exactly one call of
// its completion, on that worker thread. Defaults are the safe ones: certificates and host names
// are verified, redirects are not followed unless the request allows them, only http and https
// are spoken, and every request has a total and a connect time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  // Sent as the request body when not empty (or when the method is not GET/HEAD).
  std::string body;
  // Total time allowed from start to the last byte; absent: the client's default.
  std::optional<Clock::Duration> timeout;
  // Time allowed to connect (TLS handshake included); absent: the client's default.
  std::optional<Clock::Duration> connectTimeout;
  // No total time-out at all, for answers that may take long but keep arriving; `timeout` is then
  // ignored and `idleTimeout` should bound the request instead.
  bool withoutTotalTimeout = false;
  // Time allowed without a single byte sent or received (headers included); the request then
  // fails with `timedOut`. Absent: no idle limit.
  std::optional<Clock::Duration> idleTimeout;
  bool followRedirects = false;
  int maximumRedirects = 10;
  // When set, asked (on the worker thread) with the absolute URL of each redirect before it is
  // followed; a refused redirect is not followed, and its own answer (status and headers, no
  // body) becomes the response.
  std::function<bool(std::string_view nextURL)> redirectPolicy;
  // A body larger than this fails the request with `responseTooLarge`; absent: no limit.
  std::optional<std::uint64_t> maximumBodyBytes;
  // When set, the body is handed over here piece by piece as it arrives (on the worker thread)
  // instead of being collected in the response; returning false aborts the request, which then
  // fails with `cancelled`.
  std::function<bool(std::string_view chunk)> onBodyChunk;
  // When set, called once (on the worker thread) with the final response's status just before
  // its first body chunk, so a streaming caller can judge the body; returning false aborts the
  // request, which then fails with `cancelled`.
  std::function<bool(int statusCode)> onResponseStart;
};

struct HttpResponse {
  int statusCode = 0;
  // Headers of the final response (after any followed redirect), names as the server sent them.
  HttpHeaders headers;
  std::string body;
  // The URL that answered, after any followed redirect.
  std::string url;

  // 200 to 299.
  [[nodiscard]] bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
  // The first header named `name`, compared without regard to ASCII case.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

// Cancels the request it belongs to; harmless once the request has ended. Copies share the
// request.
class HttpTask {
 public:
  HttpTask() = default;
  void cancel() const;

 private:
  friend class HttpClient;
  explicit HttpTask(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  std::function<void()> cancel_;
};

class HttpClient {
 public:
  // Errors are PlatformErrors of `errorDomain` with one of these codes; the message carries the
  // transport's own description.
  static constexpr std::string_view errorDomain = "http";
  enum ErrorCode : int {
    invalidRequest = 1,          // malformed URL, a scheme other than http or https
    cancelled = 2,               // cancelled by the caller or the client went away
    timedOut = 3,                // the total, connect or idle time-out passed
    cannotConnect = 4,           // name resolution or connection failed
    secureConnectionFailed = 5,  // TLS handshake or certificate verification failed
    tooManyRedirects = 6,
    responseTooLarge = 7,
    transportFailed = 8,  // any other failure while sending or receiving
  };

  struct Options {
    Clock::Duration defaultTimeout = std::chrono::seconds(60);
    Clock::Duration defaultConnectTimeout = std::chrono::seconds(15);
    // Extra certificate authorities (a PEM file) trusted in place of the system's; absent: the
    // system's store.
    std::optional<std::string> certificateAuthorityFile;
    // Tests only: "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" entries that send requests for
    // HOST:PORT to another address, so a test server can stand in for a named host whose URLs
    // carry no port. Certificates are still checked against HOST.
    std::vector<std::string> connectTo;
  };

  using Completion = std::function<void(Result<HttpResponse>)>;

  HttpClient();
  explicit HttpClient(Options options);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  // Ends every request still running with `cancelled`, then stops the worker thread. Must not be
  // called from one of this client's completions.
  ~HttpClient();

  // The application's client, with the default options.
  [[nodiscard]] static HttpClient& shared();

  // Starts `request` and returns at once. `completion` runs exactly once, on the worker thread,
  // with the response (whatever its status) or an error; it must not block for long, since it
  // holds up every other request of this client. A stop request on `token` cancels like the
  // returned task does.
  HttpTask send(HttpRequest request, Completion completion, CancellationToken token = {});

 private:
  class Engine;
  std::shared_ptr<Engine> engine_;
};

}  // namespace corvane
