// The shape of a QML singleton that faces one of the application's shared services: every engine
// that asks for the singleton gets a face of its own on `Service::shared()`, and owns it.
//
// `Face` is the registered class: it derives from QObject first (so that the QML type registrar
// sees its base) and from `SharedServiceFace<Face, Service>`, carries the QML macros (moc reads
// none through a template) and takes the service in its constructor.
#pragma once

class QQmlEngine;
class QJSEngine;

namespace corvane {

template <typename Face, typename Service>
class SharedServiceFace {
 public:
  // The QML singleton, on the application's service.
  static Face* create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/) {
    return new Face(Service::shared());
  }
};

}  // namespace corvane
