/*
 * Runs a client's HTTP transfers on one worker thread that drives a curl multi handle. send()
 * wraps the request in a shared transfer, puts it in the queue under the mutex and wakes the
 * worker. Each pass of the worker takes the queue, starts what arrived, ends cancelled transfers,
 * lets curl make progress and finishes what curl reports as done. The mutex guards just the queue
 * and the stopping flag; the map of active transfers belongs to the worker. Cancelling merely
 * flags the transfer and wakes the worker, which then removes it from curl.
 */
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

#include <PlatformKit/Detail/CurlTransfer.hpp>
#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {

namespace {
using Transfer = Detail::CurlTransfer;
}  // namespace

// Owns the curl multi handle and the worker thread that drives every transfer of one client.
// Other threads only queue transfers, flag cancellations and wake the worker.
class HttpClient::Engine {
 public:
  explicit Engine(Options options) : options_(std::move(options)) {
    static std::once_flag globalSetup;
    // curl's global setup must come before its other calls, and call_once keeps clients built on
    // several threads from running it twice.
    std::call_once(globalSetup, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // Started last, because run() uses the multi handle at once.
    worker_ = std::thread([this] { run(); });
    ::pthread_setname_np(worker_.native_handle(), "corvane.http");
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  ~Engine() {
    shutdown();
    // Safe only after the join: the worker uses the handle until it returns, and its last pass has
    // removed every active transfer from it.
    curl_multi_cleanup(multi_);
  }

  // Ends every transfer with `cancelled` and joins the worker. Called by the client's destructor,
  // never from the worker itself, so a task that still holds the engine cannot make the worker
  // join itself later.
  void shutdown() {
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex that submit() takes, so a transfer is either queued in time for the
      // worker's last pass or refused.
      stopping_ = true;
    }
    wake();
    // A second call, as from the destructor after the client's own shutdown, finds nothing to
    // join.
    if (worker_.joinable()) {
      worker_.join();
    }
  }

  void submit(std::shared_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(mutex_);
      if (!stopping_) {
        incoming_.push_back(std::move(transfer));
        transfer = nullptr;
      }
    }
    // Still set only when the engine was stopping. It is failed after the lock is released, so
    // whatever fail() runs can use the engine without deadlock.
    if (transfer) {
      transfer->fail(cancelledError());
      return;
    }
    wake();
  }

  void wake() { curl_multi_wakeup(multi_); }

 private:
  static PlatformError cancelledError() {
    return PlatformError{std::string(errorDomain), cancelled, "cancelled", nullptr};
  }

  void run() {
    for (;;) {
      std::vector<std::shared_ptr<Transfer>> arrived;
      bool stopping = false;
      {
        std::lock_guard lock(mutex_);
        // Queue and flag are read under one lock: once `stopping` is seen as true, no later
        // transfer can enter the queue.
        arrived.swap(incoming_);
        stopping = stopping_;
      }
      for (auto& transfer : arrived) {
        start(std::move(transfer));
      }
      // Comes after the new arrivals are started, so that on the last pass they are in the map too
      // and end as cancelled.
      endCancelled(stopping);
      if (stopping) {
        return;
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      int remaining = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &remaining)) {
        if (message->msg == CURLMSG_DONE) {
          const auto found = active_.find(message->easy_handle);
          // Copied now, since the message is no longer valid once its handle is removed from the
          // multi handle.
          const CURLcode code = message->data.result;
          if (found != active_.end()) {
            // The local reference keeps the transfer and its curl handle alive after the map entry
            // is erased.
            std::shared_ptr<Transfer> transfer = std::move(found->second);
            active_.erase(found);
            curl_multi_remove_handle(multi_, transfer->handle());
            transfer->finish(code);
          }
        }
      }
      // Sleeps until a socket is ready, wake() is called or 1000 ms pass. A wake-up sent before
      // the poll begins makes it return at once, so a transfer queued during this pass does not
      // wait.
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void start(std::shared_ptr<Transfer> transfer) {
    // Catches a cancellation made while the transfer was still queued, before curl sees it.
    if (transfer->isCancelRequested()) {
      transfer->fail(cancelledError());
      return;
    }
    if (Status prepared = transfer->prepare(options_); !prepared) {
      transfer->fail(prepared.error());
      return;
    }
    if (curl_multi_add_handle(multi_, transfer->handle()) != CURLM_OK) {
      transfer->fail(PlatformError{std::string(errorDomain), transportFailed,
                                   "cannot start the transfer", nullptr});
      return;
    }
    active_.emplace(transfer->handle(), std::move(transfer));
  }

  // Ends the transfers whose caller cancelled them, or all of them when the client goes away.
  void endCancelled(bool all) {
    for (auto entry = active_.begin(); entry != active_.end();) {
      if (all || entry->second->isCancelRequested()) {
        std::shared_ptr<Transfer> transfer = std::move(entry->second);
        entry = active_.erase(entry);
        curl_multi_remove_handle(multi_, transfer->handle());
        transfer->fail(cancelledError());
      } else {
        ++entry;
      }
    }
  }

  const Options options_;
  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Transfer>> incoming_;
  bool stopping_ = false;
  std::map<CURL*, std::shared_ptr<Transfer>> active_;  // worker thread only
  std::thread worker_;
};

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  const std::string wanted = Text::lowercased(name);
  for (const auto& [key, value] : headers) {
    if (Text::lowercased(key) == wanted) {
      return value;
    }
  }
  return std::nullopt;
}

void HttpTask::cancel() const {
  if (cancel_) {
    cancel_();
  }
}

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : engine_(std::make_shared<Engine>(std::move(options))) {}

HttpClient::~HttpClient() {
  engine_->shutdown();
}

HttpClient& HttpClient::shared() {
  static HttpClient client;
  return client;
}

HttpTask HttpClient::send(HttpRequest request, Completion completion, CancellationToken token) {
  auto transfer = std::make_shared<Transfer>(std::move(request), std::move(completion));
  // Weak references let a caller keep the task without keeping the transfer or the engine alive;
  // once either is gone, cancelling does nothing.
  auto cancel = [weakTransfer = std::weak_ptr<Transfer>(transfer),
                 weakEngine = std::weak_ptr<Engine>(engine_)] {
    const auto transfer = weakTransfer.lock();
    const auto engine = weakEngine.lock();
    if (transfer && engine) {
      transfer->requestCancel();
      engine->wake();
    }
  };
  // Must precede submit(), which takes over this function's reference to the transfer.
  transfer->watch(token, cancel);
  engine_->submit(std::move(transfer));
  return HttpTask(std::move(cancel));
}

}  // namespace corvane
