// The shape every page's QML singleton shares: one object over the page model the application
// keeps for the life of the process, handed to QML as `model` and never owned by the engine.
//
// `Face` is the registered class. It derives from `PageShared<Face, Model>`, carries the QML
// macros and the `model` property (moc reads neither through a template), and builds its model in
// `static Model& sharedModel()`, wiring it to the application's services on first use.
#pragma once

#include <QJSEngine>
#include <QObject>

class QQmlEngine;

namespace corvane {

template <typename Face, typename Model>
class PageShared : public QObject {
 public:
  explicit PageShared(Model& model, QObject* parent = nullptr) : QObject(parent), model_(model) {}
  Q_DISABLE_COPY_MOVE(PageShared)
  ~PageShared() override = default;

  // The singleton on `Face::sharedModel()`; it lives as long as the process.
  static Face* create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/) {
    static Face shared(Face::sharedModel());
    QJSEngine::setObjectOwnership(&shared, QJSEngine::CppOwnership);
    return &shared;
  }

  [[nodiscard]] Model* model() const { return &model_; }

 private:
  Model& model_;
};

}  // namespace corvane
