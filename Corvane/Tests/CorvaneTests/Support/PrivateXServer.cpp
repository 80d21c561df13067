/*
 * Runs an Xvfb server for a test and records, as a separate client, what reaches its root window.
 * PrivateXServer provides the display name, and RootObserver connects to it and selects the root's
 * events. Each collect() then sorts the waiting events into `messages_`. Only events sent after
 * the selection arrive, so the observer must exist before the clients it is to watch act. A
 * startup message still incomplete at the end of one collect() is continued by the next.
 */
#include "PrivateXServer.hpp"

#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace corvane::testing {
namespace {

// The data bytes in one client message; longer startup texts arrive in several.
constexpr int startupPiece = 20;

std::string atomName(xcb_connection_t* connection, xcb_atom_t atom) {
  // xcb allocates replies with malloc, hence free. The name has no closing nul, so its length is
  // passed along; a failed request gives an empty name.
  const std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
      xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr),
      &std::free);
  return reply ? std::string(xcb_get_atom_name_name(reply.get()),
                             static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())))
               : std::string();
}

}  // namespace

PrivateXServer::PrivateXServer() {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (program.isEmpty()) {
    return;
  }
  // With -displayfd the server picks a free display number and writes it to the given descriptor,
  // here its standard output.
  server_.start(program,
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp")});
  QByteArray number;
  // The number may arrive in parts, and only the newline shows it is whole: "9" and then "9\n"
  // give ":99". The 30 seconds apply to each wait.
  while (server_.waitForReadyRead(30'000)) {
    number += server_.readAllStandardOutput();
    if (number.endsWith('\n')) {
      display_ = ':' + number.trimmed();
      return;
    }
  }
}

PrivateXServer::~PrivateXServer() {
  if (server_.state() == QProcess::NotRunning) {
    return;
  }
  server_.terminate();
  if (!server_.waitForFinished(10'000)) {
    server_.kill();
    server_.waitForFinished(10'000);
  }
}

XConnection connectToDisplay(const QByteArray& display) {
  // xcb_connect() returns an object even when it fails, so callers must test for an error, not for
  // null.
  return {xcb_connect(display.constData(), nullptr), &xcb_disconnect};
}

void synchronize(xcb_connection_t* connection) {
  // The server handles a client's requests in order, so the answer to this one proves the earlier
  // ones are done.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

RootObserver::RootObserver(const QByteArray& display) : connection_(connectToDisplay(display)) {
  if (!isConnected()) {
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
  // Once this returns, the event selection is in force.
  synchronize(connection_.get());
}

bool RootObserver::isConnected() const {
  return xcb_connection_has_error(connection_.get()) == 0;
}

void RootObserver::collect() {
  synchronize(connection_.get());
  while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
      xcb_poll_for_event(connection_.get()), &std::free}) {
    // The top bit marks events sent by another client. Without the mask a sent client message
    // would read 161 instead of 33 and be missed.
    const auto kind = static_cast<std::uint8_t>(event->response_type & 0x7f);
    if (kind == XCB_MAP_NOTIFY) {
      messages_.mapped.push_back(
          reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window);
      continue;
    }
    if (kind != XCB_CLIENT_MESSAGE) {
      continue;
    }
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
    const std::string type = atomName(connection_.get(), message->type);
    messages_.types.push_back(type);
    if (type == "_NET_ACTIVE_WINDOW") {
      messages_.activations.push_back(*message);
      continue;
    }
    if (type != "_NET_STARTUP_INFO_BEGIN" && type != "_NET_STARTUP_INFO") {
      continue;
    }
    // A new beginning discards whatever an unfinished message had gathered.
    if (type == "_NET_STARTUP_INFO_BEGIN") {
      pendingStartup_.emplace();
    }
    // Pieces without a beginning are not a message.
    if (!pendingStartup_) {
      continue;
    }
    const auto* bytes = reinterpret_cast<const char*>(message->data.data8);
    // A nul ends the text. A 45-character message takes pieces of 20, 20 and 5; one of 40 needs a
    // third piece holding just the nul, since a full piece never ends a message.
    const char* end = std::find(bytes, bytes + startupPiece, '\0');
    pendingStartup_->append(bytes, end);
    if (end != bytes + startupPiece) {
      messages_.startupMessages.push_back(*pendingStartup_);
      messages_.startupWindows.push_back(message->window);
      pendingStartup_.reset();
    }
  }
}

}  // namespace corvane::testing
