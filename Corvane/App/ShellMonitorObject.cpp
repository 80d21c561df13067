/*
 * Forwards each visibility report to the current link first and emits `reported` afterwards;
 * repeated values are not filtered out, so both happen on each call.
 */
#include "App/ShellMonitorObject.hpp"

namespace corvane {

ShellMonitorObject::ShellMonitorObject(ShellMonitorLink& link, QObject* parent)
    : QObject(parent), link_(&link) {}

void ShellMonitorObject::setMainWindowVisible(bool visible) {
  link_->setMainWindowVisible(visible);
  Q_EMIT reported(QStringLiteral("mainWindow"), visible);
}

void ShellMonitorObject::setMonitorPageVisible(bool visible) {
  link_->setMonitorPageVisible(visible);
  Q_EMIT reported(QStringLiteral("monitorPage"), visible);
}

}  // namespace corvane
