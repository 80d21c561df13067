#include "Views/Monitor/MonitorDiskActivityModel.hpp"

#include <QVariantMap>
#include <chrono>

#include "Views/Monitor/MonitorDiskPaneTexts.hpp"
#include "Views/Monitor/MonitorQmlValues.hpp"

namespace corvane {

using MonitorQmlValues::text;

MonitorDiskActivityModel::MonitorDiskActivityModel(QObject* parent) : QObject(parent) {
  timer_.setInterval(std::chrono::seconds(2));
  connect(&timer_, &QTimer::timeout, this, &MonitorDiskActivityModel::refresh);
  timer_.start();
}

void MonitorDiskActivityModel::setPanes(MonitorResourcePanesModel* panes) {
  if (panes == panes_) {
    return;
  }
  disconnect(readings_);
  panes_ = panes;
  if (panes != nullptr) {
    readings_ = connect(panes, &MonitorResourcePanesModel::readingsChanged, this,
                        &MonitorDiskActivityModel::refresh);
  }
  refresh();
  Q_EMIT panesChanged();
}

void MonitorDiskActivityModel::setInterval(int milliseconds) {
  if (milliseconds == timer_.interval() || milliseconds <= 0) {
    return;
  }
  timer_.start(milliseconds);
  Q_EMIT panesChanged();
}

void MonitorDiskActivityModel::refresh() {
  MonitorDiskPaneTexts::ActivityCard card;
  if (panes_ != nullptr) {
    card = MonitorDiskPaneTexts::activityCard(panes_->snapshot().diskActivity, panes_->now());
  }
  QVariantList rows;
  for (const MonitorDiskPaneTexts::ActivityProcess& process : card.processes) {
    rows.append(QVariantMap{{"id", text(process.id)},
                            {"name", text(process.name)},
                            {"pid", text(process.pid)},
                            {"rate", text(process.rate)}});
  }
  if (card.fresh == fresh_ && text(card.read) == read_ && text(card.write) == write_ &&
      rows == processes_ && text(card.coverage) == coverage_) {
    return;
  }
  fresh_ = card.fresh;
  read_ = text(card.read);
  write_ = text(card.write);
  processes_ = rows;
  coverage_ = text(card.coverage);
  Q_EMIT activityChanged();
}

}  // namespace corvane
