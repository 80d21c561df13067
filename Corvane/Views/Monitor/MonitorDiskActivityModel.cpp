/*
 * Timer ticks, refreshed panes and a change of panes all lead to one `refresh`, which rebuilds the
 * card and announces it only when something shown differs. Everything runs on the object's event
 * loop, so the fields need no lock.
 */
#include "Views/Monitor/MonitorDiskActivityModel.hpp"

#include <chrono>

#include "Foundation/Localization/QtText.hpp"
#include "Views/Monitor/MonitorDiskPaneTexts.hpp"

namespace corvane {

MonitorDiskActivityModel::MonitorDiskActivityModel(QObject* parent) : QObject(parent) {
  timer_.setInterval(std::chrono::seconds(2));
  connect(&timer_, &QTimer::timeout, this, &MonitorDiskActivityModel::refresh);
  timer_.start();
}

void MonitorDiskActivityModel::setPanes(MonitorResourcePanesModel* panes) {
  if (panes == panes_) {
    return;
  }
  // The former panes must be cut off first, or their refreshes would still drive this model.
  disconnect(readings_);
  panes_ = panes;
  if (panes != nullptr) {
    readings_ = connect(panes, &MonitorResourcePanesModel::refreshed, this,
                        &MonitorDiskActivityModel::refresh);
  }
  refresh();
  Q_EMIT panesChanged();
}

// Starting the timer again counts the new interval from now. Zero is refused because a zero timer
// fires on every pass of the event loop.
void MonitorDiskActivityModel::setInterval(int milliseconds) {
  if (milliseconds == timer_.interval() || milliseconds <= 0) {
    return;
  }
  timer_.start(milliseconds);
  Q_EMIT panesChanged();
}

void MonitorDiskActivityModel::refresh() {
  MonitorDiskPaneTexts::ActivityCard card;
  // `panes_` turns null when its object is destroyed; the default card then clears the old rates.
  if (panes_ != nullptr) {
    card = MonitorDiskPaneTexts::activityCard(panes_->snapshot().diskActivity, panes_->now());
  }
  QList<MonitorActivityProcessValue> rows;
  for (const MonitorDiskPaneTexts::ActivityProcess& process : card.processes) {
    rows.append({.id = qtText(process.id),
                 .name = qtText(process.name),
                 .pid = qtText(process.pid),
                 .rate = qtText(process.rate)});
  }
  if (card.fresh == fresh_ && qtText(card.read) == read_ && qtText(card.write) == write_ &&
      rows == processes_ && qtText(card.coverage) == coverage_) {
    return;
  }
  fresh_ = card.fresh;
  read_ = qtText(card.read);
  write_ = qtText(card.write);
  processes_ = rows;
  coverage_ = qtText(card.coverage);
  Q_EMIT activityChanged();
}

}  // namespace corvane
