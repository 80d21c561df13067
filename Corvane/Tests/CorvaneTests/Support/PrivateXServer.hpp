// A private X server (Xvfb) for one test, and a client of it that watches the messages other
// clients send to the root window: the startup-notification messages, put back together, and
// the requests to activate a window.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace corvane::testing {

class PrivateXServer {
 public:
  // Starts Xvfb on a display number of its own choosing; `display()` is empty when it cannot.
  PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer();

  // ":<number>", or empty when no server started.
  [[nodiscard]] const QByteArray& display() const { return display_; }

 private:
  QProcess server_;
  QByteArray display_;
};

using XConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

[[nodiscard]] XConnection connectToDisplay(const QByteArray& display);

// Waits until the server has handled everything `connection` sent before.
void synchronize(xcb_connection_t* connection);

// What reached the root window, in order.
struct RootMessages {
  // The type names of the client messages.
  std::vector<std::string> types;
  // Each complete startup-notification message, without its closing nul, and its window.
  std::vector<std::string> startupMessages;
  std::vector<xcb_window_t> startupWindows;
  // The _NET_ACTIVE_WINDOW requests.
  std::vector<xcb_client_message_event_t> activations;
  // Windows mapped as children of the root window.
  std::vector<xcb_window_t> mapped;
};

class RootObserver {
 public:
  // Connects to `display` and listens to the root window for structure and property changes.
  explicit RootObserver(const QByteArray& display);

  [[nodiscard]] bool isConnected() const;
  [[nodiscard]] xcb_window_t root() const { return root_; }

  // Adds what has arrived so far to `messages()`, after waiting until the server handled all
  // this client sent.
  void collect();

  [[nodiscard]] const RootMessages& messages() const { return messages_; }

 private:
  XConnection connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  RootMessages messages_;
  // A startup message begun and not yet ended.
  std::optional<std::string> pendingStartup_;
};

}  // namespace corvane::testing
