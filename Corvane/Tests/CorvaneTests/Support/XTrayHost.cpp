/*
 * Plays the part of a system tray on an X display so that a tray icon can dock, be clicked and be
 * inspected. The constructor creates the tray window, claims the tray selection and announces it;
 * waitForDock then polls for an icon's request and embeds it. The other methods act on windows by
 * id, such as the one waitForDock returns. All of them share one connection, and running_ is set
 * only after every step of the setup has succeeded.
 */
#include "XTrayHost.hpp"

#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace corvane::testing {
namespace {

// Both values travel in data32[1], but of different messages: the first in an icon's request to
// the tray, the second in the tray's _XEMBED answer.
constexpr std::uint32_t requestDock = 0;
constexpr std::uint32_t embeddedNotify = 0;

// xcb hands out replies and events allocated with malloc, and the caller must release them with
// free.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

XTrayHost::XTrayHost(const QByteArray& display) : connection_(connectToDisplay(display)) {
  if (xcb_connection_has_error(connection_.get()) != 0) {
    return;
  }
  xcb_connection_t* c = connection_.get();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  root_ = screen->root;
  tray_ = xcb_generate_id(c);
  // xcb reads these values in the order of the mask bits, not by name: background pixel,
  // override-redirect, event mask. The 1 for override-redirect keeps a window manager from placing
  // or framing the tray.
  const std::uint32_t values[] = {
      screen->black_pixel, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, tray_, root_, trayX, 0, traySize, traySize, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c, tray_);
  // The S0 suffix stands for screen 0, which matches the first screen taken from the setup above.
  const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
  opcode_ = atom("_NET_SYSTEM_TRAY_OPCODE");
  xcb_set_selection_owner(c, tray_, selection, XCB_CURRENT_TIME);
  // Claiming a selection has no reply, so the owner is read back. If another client holds it, or
  // the query fails, the constructor returns with running_ still false.
  const ReplyPointer<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
  if (!owner || owner->owner != tray_) {
    return;
  }
  // Clients that started before the tray learn of it from this broadcast on the root window, which
  // carries the selection and its new owner.
  xcb_client_message_event_t manager{};
  manager.response_type = XCB_CLIENT_MESSAGE;
  manager.format = 32;
  manager.window = root_;
  manager.type = atom("MANAGER");
  manager.data.data32[0] = XCB_CURRENT_TIME;
  manager.data.data32[1] = selection;
  manager.data.data32[2] = tray_;
  xcb_send_event(c, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&manager));
  synchronize(c);
  running_ = true;
}

xcb_atom_t XTrayHost::atom(const char* name) {
  xcb_connection_t* c = connection_.get();
  // The 0 asks the server to create the atom if it does not exist yet. A failed request gives
  // XCB_ATOM_NONE.
  const ReplyPointer<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(
          c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Returns after the first dock request and leaves later events queued, so several icons need one
// call each. A timeout of zero returns nullopt without looking at the queue.
std::optional<xcb_window_t> XTrayHost::waitForDock(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  xcb_connection_t* c = connection_.get();
  while (std::chrono::steady_clock::now() < end) {
    while (const ReplyPointer<xcb_generic_event_t> event{xcb_poll_for_event(c), &std::free}) {
      // The top bit marks events sent by another client, as dock requests are. Masking it off
      // turns 161 back into 33, the client message type.
      if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        continue;
      }
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
      if (message->type == opcode_ && message->data.data32[1] == requestDock) {
        const xcb_window_t icon = message->data.data32[2];
        embed(icon);
        return icon;
      }
    }
    QThread::msleep(20);
  }
  return std::nullopt;
}

// The icon is moved into the tray, sized and mapped before it is told that it is embedded, so the
// notice describes a state that already holds.
void XTrayHost::embed(xcb_window_t icon) {
  xcb_connection_t* c = connection_.get();
  xcb_reparent_window(c, icon, tray_, 0, 0);
  const std::uint32_t size[] = {traySize, traySize};
  xcb_configure_window(c, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_map_window(c, icon);
  xcb_client_message_event_t notify{};
  notify.response_type = XCB_CLIENT_MESSAGE;
  notify.format = 32;
  notify.window = icon;
  notify.type = atom("_XEMBED");
  notify.data.data32[0] = XCB_CURRENT_TIME;
  notify.data.data32[1] = embeddedNotify;
  notify.data.data32[3] = tray_;
  xcb_send_event(c, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  synchronize(c);
}

void XTrayHost::click(xcb_window_t window, int x, int y) {
  xcb_connection_t* c = connection_.get();
  // The event carries positions in both the window and the screen. For a window at (100, 0), a
  // click at (5, 6) has root position (105, 6). Without a geometry the offset counts as zero.
  const std::optional<xcb_rectangle_t> place = screenGeometry(window);
  for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
    xcb_button_press_event_t button{};
    button.response_type = type;
    button.detail = 1;
    // Apart in time, so that two clicks are never one double click.
    time_ += 1000;
    button.time = time_;
    button.root = root_;
    button.event = window;
    button.child = XCB_WINDOW_NONE;
    button.event_x = static_cast<std::int16_t>(x);
    button.event_y = static_cast<std::int16_t>(y);
    button.root_x = static_cast<std::int16_t>((place ? place->x : 0) + x);
    button.root_y = static_cast<std::int16_t>((place ? place->y : 0) + y);
    // The state field describes the buttons just before the event, so button 1 is down only for
    // the release.
    button.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
    button.same_screen = 1;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, whatever events it selected.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&button));
  }
  synchronize(c);
}

bool XTrayHost::isViewable(xcb_window_t window) {
  xcb_connection_t* c = connection_.get();
  const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
      &std::free);
  // Viewable is stricter than mapped: a mapped window inside an unmapped parent gives false, as
  // does a failed query.
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<xcb_rectangle_t> XTrayHost::screenGeometry(xcb_window_t window) {
  xcb_connection_t* c = connection_.get();
  const ReplyPointer<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
  // The geometry's own x and y are relative to the parent, which for a docked icon is the tray.
  // Translating the window's corner (0, 0) to the root gives its screen position instead.
  const ReplyPointer<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root_, 0, 0),
                                      nullptr),
      &std::free);
  if (!geometry || !origin) {
    return std::nullopt;
  }
  return xcb_rectangle_t{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

xcb_window_t XTrayHost::inputFocus() {
  xcb_connection_t* c = connection_.get();
  const ReplyPointer<xcb_get_input_focus_reply_t> focus(
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
  // XCB_WINDOW_NONE can mean either that nothing has the focus or that the query failed.
  return focus ? focus->focus : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace corvane::testing
