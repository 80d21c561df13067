/*
 * Reduces Qt's application state to one flag, read once at construction and then kept current by
 * the signal; the QGuiApplication must exist first.
 */
#include "Foundation/Bridge/ApplicationActivity.hpp"

#include <QGuiApplication>

namespace corvane {

ApplicationActivity::ApplicationActivity(QObject* parent)
    : QObject(parent), active_(QGuiApplication::applicationState() == Qt::ApplicationActive) {
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            const bool active = state == Qt::ApplicationActive;
            // Changes between two inactive states announce nothing.
            if (active != active_) {
              active_ = active;
              Q_EMIT activeChanged();
            }
          });
}

}  // namespace corvane
