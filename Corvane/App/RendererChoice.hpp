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

  // This process's environment and devices.
  [[nodiscard]] static GraphicsEnvironment current();
};

// True when no variable chooses Qt Quick's renderer and OpenGL would be drawn in software:
// software OpenGL is asked for, or there is no graphics device this user may open.
[[nodiscard]] bool prefersSoftwareRenderer(const GraphicsEnvironment& environment);

}  // namespace corvane
