// A system tray on a test's X server, as the freedesktop system tray protocol has it: it owns the
// screen's "_NET_SYSTEM_TRAY_S0" selection with a small window at the top right, announces itself
// to the root window, and embeds (reparents and maps) each icon that asks to dock. It also clicks
// windows the way the server reports a click to their owner.
#pragma once

#include <QByteArray>
#include <chrono>
#include <optional>

#include "PrivateXServer.hpp"

namespace corvane::testing {

class XTrayHost {
 public:
  static constexpr int trayX = 1240;
  static constexpr int traySize = 24;

  // Connects to `display` and takes the tray selection; `isRunning()` says whether it could.
  explicit XTrayHost(const QByteArray& display);

  [[nodiscard]] bool isRunning() const { return running_; }

  // Handles dock requests until one arrives or `timeout` passes; the icon window embedded.
  [[nodiscard]] std::optional<xcb_window_t> waitForDock(std::chrono::milliseconds timeout);

  // A press and release of the first button at (`x`, `y`) in `window`.
  void click(xcb_window_t window, int x, int y);

  // Whether `window` exists and is mapped with all its ancestors.
  [[nodiscard]] bool isViewable(xcb_window_t window);
  // `window`'s place on the screen and size.
  [[nodiscard]] std::optional<xcb_rectangle_t> screenGeometry(xcb_window_t window);
  [[nodiscard]] xcb_window_t inputFocus();

 private:
  [[nodiscard]] xcb_atom_t atom(const char* name);
  void embed(xcb_window_t icon);

  XConnection connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t tray_ = XCB_WINDOW_NONE;
  xcb_atom_t opcode_ = XCB_ATOM_NONE;
  bool running_ = false;
  xcb_timestamp_t time_ = 0;
};

}  // namespace corvane::testing
