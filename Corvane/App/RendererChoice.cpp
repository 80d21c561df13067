/*
 * Decides whether Qt Quick should draw in software, from environment variables, device files and
 * the X server. `prefersSoftwareRenderer` asks in order of precedence: an explicit Qt choice ends
 * the matter, then Mesa's own software settings, then the hardware. Its inputs come through
 * `GraphicsEnvironment`, whose `current` supplies those of the running process.
 */
#include "App/RendererChoice.hpp"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <xcb/xcb.h>

#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// A variable set to an empty string counts as no choice.
bool isSet(const std::optional<std::string>& value) {
  return value && !value->empty();
}

// Mesa's reading of a yes-or-no variable.
bool isTrue(const std::optional<std::string>& value) {
  if (!value) {
    return false;
  }
  // Case is ignored, so "TRUE" and "Y" count as yes, while "on" or "2" do not.
  const std::string lowered = Text::lowercased(*value);
  return lowered == "1" || lowered == "true" || lowered == "yes" || lowered == "y";
}

bool mayOpen(const std::filesystem::path& device) {
  return ::access(device.c_str(), R_OK | W_OK) == 0;
}

// A render node of a kernel graphics driver, or NVIDIA's own control device, that this user
// may open: without one, Mesa draws OpenGL in software.
bool hasGraphicsDevice(const std::filesystem::path& devices) {
  if (mayOpen(devices / "nvidiactl")) {
    return true;
  }
  // With the error code, a missing or unreadable `dri` directory gives an empty loop instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(devices / "dri", error)) {
    if (entry.path().filename().string().starts_with("renderD") && mayOpen(entry.path())) {
      return true;
    }
  }
  return false;
}

// Nothing means the question does not apply or cannot be asked, which the caller keeps apart from
// false, the answer when none of the extensions is present.
std::optional<bool> serverRendersDirectly() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    return std::nullopt;
  }
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) {
    return std::nullopt;
  }
  xcb_connection_t* connection = x11->connection();
  // Asked together, answered in one round trip.
  std::vector<xcb_query_extension_cookie_t> cookies;
  for (const std::string_view name : {"DRI3", "DRI2", "NV-GLX"}) {
    cookies.push_back(
        xcb_query_extension(connection, static_cast<std::uint16_t>(name.size()), name.data()));
  }
  bool present = false;
  for (const xcb_query_extension_cookie_t cookie : cookies) {
    const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
    // The reply is fetched before this test, so each one is collected and freed even after an
    // extension was found.
    present = present || (reply && reply->present != 0);
  }
  return present;
}

}  // namespace

GraphicsEnvironment GraphicsEnvironment::current() {
  return {.variable = [](const char* name) -> std::optional<std::string> {
            if (!qEnvironmentVariableIsSet(name)) {
              return std::nullopt;
            }
            return qgetenv(name).toStdString();
          },
          .x11DirectRendering = serverRendersDirectly};
}

bool prefersSoftwareRenderer(const GraphicsEnvironment& environment) {
  static constexpr std::array chosenBy = {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"};
  if (std::any_of(chosenBy.begin(), chosenBy.end(),
                  [&](const char* name) { return isSet(environment.variable(name)); })) {
    return false;
  }
  if (isTrue(environment.variable("LIBGL_ALWAYS_SOFTWARE"))) {
    return true;
  }
  const std::optional<std::string> gallium = environment.variable("GALLIUM_DRIVER");
  if (gallium == "llvmpipe" || gallium == "softpipe") {
    return true;
  }
  // Comparing the optional with false matters: an openable device with no X11 answer gives false
  // here and keeps OpenGL, whereas negating a plain reading would lose that case. The server is
  // not asked when there is no device.
  return !hasGraphicsDevice(environment.devices) || environment.x11DirectRendering() == false;
}

}  // namespace corvane
