// Which renderer draws the windows when the environment names none. Where OpenGL would be drawn
// by the processor (Mesa's llvmpipe), Qt Quick's own software renderer does the same pages with a
// fraction of the work: it repaints only what changed, loads no shader compiler and starts
// sooner. A renderer named in the environment is always kept.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

struct GraphicsEnvironment {
  // The environment variable of that name, or nothing when unset.
  std::function<std::optional<std::string>(const char* name)> variable;
  // Where the graphics devices are (`dri/renderD*`, `nvidiactl`).
  std::filesystem::path devices{"/dev"};
  // Whether the X server lets OpenGL reach the graphics device (DRI3, DRI2 or NVIDIA's GLX);
  // nothing when the windows are not on X11. A remote desktop's server often offers none of these.
  std::function<std::optional<bool>()> x11DirectRendering = [] { return std::nullopt; };

  // This process's environment, devices and X server (once the application object exists).
  [[nodiscard]] static GraphicsEnvironment current();
};

// True when no variable chooses Qt Quick's renderer and OpenGL would be drawn in software:
// software OpenGL is asked for, there is no graphics device this user may open, or the X server
// offers no direct rendering.
[[nodiscard]] bool prefersSoftwareRenderer(const GraphicsEnvironment& environment);

}  // namespace corvane
