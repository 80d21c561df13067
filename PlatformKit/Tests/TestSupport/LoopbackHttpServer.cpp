#include <chrono>
#include <httplib.h>

#include <gtest/gtest.h>

#include <TestSupport/LoopbackHttpServer.hpp>

namespace corvane::testing {

LoopbackHttpServer::LoopbackHttpServer()
    : LoopbackHttpServer(std::make_unique<httplib::Server>()) {}

// The server's dynamic type decides the scheme: an SSLServer gives https URLs.
LoopbackHttpServer::LoopbackHttpServer(std::unique_ptr<httplib::Server> server)
    : server_(std::move(server)),
      secure_(dynamic_cast<httplib::SSLServer*>(server_.get()) != nullptr) {
  // One request per connection: an idle kept-alive connection would hold up stop() for seconds.
  server_->set_keep_alive_max_count(1);
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stop();
}

void LoopbackHttpServer::start() {
  // Binding before the thread starts means the system's choice of port is known here.
  port_ = server_->bind_to_any_port("127.0.0.1");
  ASSERT_GT(port_, 0) << "no loopback port to bind";
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(server_->is_running()) << "the loopback server did not start";
}

void LoopbackHttpServer::stop() {
  // False before start() and after a first stop(), so the destructor may follow an explicit
  // stop().
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

}  // namespace corvane::testing
