// Whether a window's frames are drawn by the processor: Qt Quick's software renderer, or OpenGL
// on Mesa's software rasterisers (llvmpipe, softpipe). Asked on the render thread while the
// window's scene graph is being synchronised or drawn, where its OpenGL context is current;
// nothing when that cannot be told yet.
#pragma once

#include <QQuickWindow>
#include <optional>

namespace corvane {

[[nodiscard]] std::optional<bool> isRenderedInSoftware(QQuickWindow& window);

}  // namespace corvane
