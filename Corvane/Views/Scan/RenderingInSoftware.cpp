/*
 * Tells software from hardware drawing by the window's graphics API and, for OpenGL, by the name
 * its driver reports.
 */
#include "Views/Scan/RenderingInSoftware.hpp"

#include <QSGRendererInterface>

#include <QtGui/qtguiglobal.h>
#if QT_CONFIG(opengl)
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif

#include <string_view>

namespace corvane {

std::optional<bool> isRenderedInSoftware(QQuickWindow& window) {
  const QSGRendererInterface* renderer = window.rendererInterface();
  if (renderer == nullptr) {
    return std::nullopt;
  }
  switch (renderer->graphicsApi()) {
    case QSGRendererInterface::Software:
      return true;
    case QSGRendererInterface::OpenGL: {
#if QT_CONFIG(opengl)
      auto* context = static_cast<QOpenGLContext*>(
          renderer->getResource(&window, QSGRendererInterface::OpenGLContextResource));
      // `glGetString` answers for the current context only, so with another one or none the
      // question stays open and the caller can ask again.
      if (context == nullptr || context != QOpenGLContext::currentContext()) {
        return std::nullopt;
      }
      const auto* name =
          reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
      if (name == nullptr) {
        return std::nullopt;
      }
      const std::string_view rendererName(name);
      // Searches within the name, since the driver may add details around it.
      return rendererName.find("llvmpipe") != std::string_view::npos ||
             rendererName.find("softpipe") != std::string_view::npos;
#else
      // A build without OpenGL support has no driver name to ask for.
      return false;
#endif
    }
    default:
      return false;
  }
}

}  // namespace corvane
