// One request of the HTTP client as a libcurl easy handle: its configuration from an HttpRequest,
// the collection of headers and body, and the translation of curl's outcome into a response or a
// PlatformError. Private to the client, so curl stays out of the public headers.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

#include <curl/curl.h>

#include <PlatformKit/HttpClient.hpp>

namespace corvane::Detail {

class CurlTransfer {
 public:
  CurlTransfer(HttpRequest request, HttpClient::Completion completion);
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;
  ~CurlTransfer();

  // Builds the easy handle; an `invalidRequest` error when the request cannot be sent as given
  // (a method or header that would break the request line, an unusable URL).
  [[nodiscard]] Status prepare(const HttpClient::Options& options);
  [[nodiscard]] CURL* handle() const { return handle_; }

  // Marks the transfer as cancelled (any thread); the worker ends it at its next turn.
  void requestCancel() { cancelRequested_ = true; }
  [[nodiscard]] bool isCancelRequested() const { return cancelRequested_; }
  // Calls `onStop` when `token` is stopped (at once when it already is).
  void watch(const CancellationToken& token, std::function<void()> onStop);

  // Each of these calls the completion; only the first call of any of them has an effect.
  void finish(CURLcode code);
  void fail(PlatformError error);

 private:
  static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* self);
  static int reportProgress(void* self, curl_off_t downloadTotal, curl_off_t downloaded,
                            curl_off_t uploadTotal, curl_off_t uploaded);
  // At the end of a response's headers: false when it is a redirect that the policy refuses.
  [[nodiscard]] bool mayContinueAfterHeaders();
  void noteActivity() { lastActivity_ = std::chrono::steady_clock::now(); }
  [[nodiscard]] PlatformError errorFor(CURLcode code) const;

  HttpRequest request_;
  HttpClient::Completion completion_;
  CURL* handle_ = nullptr;
  curl_slist* headerList_ = nullptr;
  curl_slist* connectToList_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  HttpResponse response_;
  std::uint64_t bodyBytes_ = 0;
  bool bodyTooLarge_ = false;
  bool abortedByReceiver_ = false;
  bool idleTimedOut_ = false;
  // The status of the response whose headers are arriving, and whether its redirect was refused.
  int headerStatus_ = 0;
  bool redirectRefused_ = false;
  bool bodyStarted_ = false;
  std::chrono::steady_clock::time_point lastActivity_;
  curl_off_t lastTransferred_ = 0;
  std::atomic<bool> cancelRequested_ = false;
  std::optional<std::stop_callback<std::function<void()>>> stopCallback_;
};

}  // namespace corvane::Detail
