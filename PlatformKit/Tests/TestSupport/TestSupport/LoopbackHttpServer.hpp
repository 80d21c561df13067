// A real HTTP server on 127.0.0.1 for tests of code that talks HTTP: the test registers its
// handlers on server(), starts it, points the code under test at url(), and the server stops
// when the object goes away. Handlers that block must be released before that.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace corvane::testing {

class LoopbackHttpServer {
 public:
  // A plain HTTP server.
  LoopbackHttpServer();
  // `server` as built by the test (an httplib::SSLServer for HTTPS).
  explicit LoopbackHttpServer(std::unique_ptr<httplib::Server> server);
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer();

  // Register handlers here before start().
  [[nodiscard]] httplib::Server& server() { return *server_; }

  // Binds a free loopback port and serves on a thread of its own; returns once it accepts
  // connections. Fails the test when it cannot.
  void start();
  void stop();

  [[nodiscard]] int port() const { return port_; }
  // "http://127.0.0.1:<port>" (or "https://...") followed by `path`.
  [[nodiscard]] std::string url(std::string_view path = "") const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
  bool secure_ = false;
};

}  // namespace corvane::testing
