/*
 * Carries a launch's token from the environment to the window system so that a window can take the
 * focus. Tokens are filtered as they are read. On Wayland the token is put back into the
 * environment just while Qt makes its own request; on X11 Qt's request goes first, followed by
 * messages that end the launch feedback and ask again with the launch's time. The string helpers
 * do no input or output, while the X11 steps need a live connection and an existing native window.
 */
#include "Services/DesktopIntegration/WindowActivation.hpp"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <xcb/xcb.h>

namespace corvane::WindowActivation {
namespace {

constexpr const char* waylandTokenVariable = "XDG_ACTIVATION_TOKEN";
// A client message in 8-bit format holds exactly 20 bytes of data.
constexpr qsizetype startupInfoChunk = 20;
// _NET_ACTIVE_WINDOW's source indication: a normal application.
constexpr std::uint32_t sourceApplication = 1;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  // The 0 asks the server to create the atom if it doesn't exist yet. Waiting for the reply is a
  // round trip, and the reply is allocated with malloc, hence free.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void sendToRoot(xcb_connection_t* connection, xcb_window_t root, std::uint32_t mask,
                const xcb_client_message_event_t& event) {
  xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&event));
}

}  // namespace

QByteArray acceptedToken(QByteArrayView token) {
  // The range leaves out the space (0x20), control characters and DEL (0x7f). Bytes above ASCII
  // fail whether char is signed or not.
  const bool printable = std::all_of(token.begin(), token.end(),
                                     [](char byte) { return byte >= '\x21' && byte <= '\x7e'; });
  if (token.isEmpty() || token.size() > maximumTokenLength || !printable) {
    return {};
  }
  return token.toByteArray();
}

QByteArray launchToken() {
  const QByteArray wayland = acceptedToken(qgetenv(waylandTokenVariable));
  // A Wayland token that is set but not accepted also falls through to the X11 id.
  return wayland.isEmpty() ? acceptedToken(qgetenv("DESKTOP_STARTUP_ID")) : wayland;
}

// "app_TIME4242" gives 4242 and "app_TIME12ab" gives 12, while "app_TIME" and "app_TIME4294967296"
// give nothing.
std::optional<std::uint32_t> startupTimestamp(QByteArrayView startupId) {
  const QByteArrayView marker("_TIME");
  const qsizetype found = startupId.lastIndexOf(marker);
  if (found < 0) {
    return std::nullopt;
  }
  std::uint64_t time = 0;
  qsizetype digits = 0;
  for (const char byte : startupId.sliced(found + marker.size())) {
    if (byte < '0' || byte > '9') {
      break;
    }
    time = time * 10 + static_cast<std::uint64_t>(byte - '0');
    // Checked after every digit, so the 64-bit sum can't overflow however many digits follow.
    if (time > std::numeric_limits<std::uint32_t>::max()) {
      return std::nullopt;
    }
    ++digits;
  }
  if (digits == 0) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(time);
}

QByteArray startupRemoveMessage(QByteArrayView startupId) {
  QByteArray message("remove: ID=");
  if (!startupId.contains('"') && !startupId.contains('\\')) {
    return message + startupId.toByteArray();
  }
  // The id a"b becomes remove: ID="a\"b", with the outer quotes part of the message.
  message += '"';
  for (const char byte : startupId) {
    if (byte == '"' || byte == '\\') {
      message += '\\';
    }
    message += byte;
  }
  return message + '"';
}

void withWaylandToken(const QByteArray& token, const std::function<void()>& activate) {
  if (token.isEmpty()) {
    activate();
    return;
  }
  // The environment belongs to the whole process, so activate has to use the token before it
  // returns.
  qputenv(waylandTokenVariable, token);
  activate();
  qunsetenv(waylandTokenVariable);
}

void announceX11Activation(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window,
                           QByteArrayView startupId) {
  const xcb_atom_t begin = atomNamed(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = atomNamed(connection, "_NET_STARTUP_INFO");
  const xcb_atom_t activeWindow = atomNamed(connection, "_NET_ACTIVE_WINDOW");

  // Sent in pieces of 20 bytes, the first under its own type; the closing nul ends it.
  QByteArray message = startupRemoveMessage(startupId);
  message += '\0';
  // An id of 12 bytes makes a message of 24 with its prefix and nul, sent as 20 and then 4. The
  // zeroed event pads the last piece, and the same window in every piece lets receivers join them.
  for (qsizetype offset = 0; offset < message.size(); offset += startupInfoChunk) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = window;
    event.type = offset == 0 ? begin : more;
    const qsizetype length = std::min(startupInfoChunk, message.size() - offset);
    std::memcpy(event.data.data8, message.constData() + offset, static_cast<std::size_t>(length));
    sendToRoot(connection, root, XCB_EVENT_MASK_PROPERTY_CHANGE, event);
  }

  xcb_client_message_event_t activate{};
  activate.response_type = XCB_CLIENT_MESSAGE;
  activate.format = 32;
  activate.window = window;
  activate.type = activeWindow;
  activate.data.data32[0] = sourceApplication;
  activate.data.data32[1] = startupTimestamp(startupId).value_or(XCB_CURRENT_TIME);
  // These masks address the window manager, which listens for such requests on the root window.
  sendToRoot(connection, root,
             XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, activate);
  // xcb buffers its requests, so without a flush the messages could wait until something else
  // sends them.
  xcb_flush(connection);
}

void requestActivation(QWindow& window, const QByteArray& token) {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("wayland")) {
    withWaylandToken(token, [&window] { window.requestActivate(); });
    return;
  }
  window.requestActivate();
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // The handle is checked before winId is called, because winId would create a native window where
  // there is none.
  if (token.isEmpty() || platform != QLatin1String("xcb") || x11 == nullptr ||
      window.handle() == nullptr) {
    return;
  }
  // Qt asks with the time of the last event it saw, which a window manager that prevents focus
  // stealing refuses after a launch from elsewhere; the launch's own time is newer.
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  // The geometry reply is used for the root window it names, that of the window's own screen.
  // Without a reply, Qt's request above stands alone.
  if (geometry) {
    announceX11Activation(connection, geometry->root, id, token);
  }
}

}  // namespace corvane::WindowActivation
