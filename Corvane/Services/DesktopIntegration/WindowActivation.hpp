// Raising and focusing a window on behalf of a later launch: the launch brings the desktop's
// activation token (Wayland's xdg-activation token or X11's startup id), and the window system
// only lets a window take the focus from another application when it is shown that token. On
// other window systems the token is ignored.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>
#include <optional>

class QWindow;
struct xcb_connection_t;

namespace corvane::WindowActivation {

inline constexpr qsizetype maximumTokenLength = 256;

// `token` when it is 1 to `maximumTokenLength` bytes of printable ASCII without spaces; empty
// otherwise. Tokens come from another process and end up in environment variables and X messages.
[[nodiscard]] QByteArray acceptedToken(QByteArrayView token);

// This launch's token: XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID, when accepted; else empty.
[[nodiscard]] QByteArray launchToken();

// The X server time of the user action that started a launch, from the digits right after the
// last "_TIME" of its startup id; nothing without such digits or when they exceed 32 bits.
[[nodiscard]] std::optional<std::uint32_t> startupTimestamp(QByteArrayView startupId);

// The startup-notification message that ends the launch feedback of `startupId`; the id is
// quoted and escaped when it holds a quote or a backslash.
[[nodiscard]] QByteArray startupRemoveMessage(QByteArrayView startupId);

// Runs `activate` with XDG_ACTIVATION_TOKEN set to `token`, where Qt's Wayland shell integration
// reads it, and removes the variable afterwards, so a token it did not use is not handed down to
// programs started later. An empty token leaves the environment alone.
void withWaylandToken(const QByteArray& token, const std::function<void()>& activate);

// Ends the launch feedback of `startupId` and asks the window manager to activate `window` as of
// the launch's time (the current time when the id has none), through `root`.
void announceX11Activation(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window,
                           QByteArrayView startupId);

// Asks the window system to focus `window`, showing it `token` where the platform takes one.
void requestActivation(QWindow& window, const QByteArray& token);

}  // namespace corvane::WindowActivation
