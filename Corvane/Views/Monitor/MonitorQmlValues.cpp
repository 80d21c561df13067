#include "Views/Monitor/MonitorQmlValues.hpp"

#include <QVariantMap>

namespace corvane::MonitorQmlValues {

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

QVariantList numbers(const std::vector<double>& values) {
  QVariantList list;
  for (const double value : values) {
    list.append(value);
  }
  return list;
}

QVariantList rows(const std::vector<MonitorDashboardTexts::Row>& rows) {
  QVariantList list;
  for (const MonitorDashboardTexts::Row& row : rows) {
    list.append(QVariantMap{{"label", text(row.label)}, {"value", text(row.value)}});
  }
  return list;
}

QVariantList processes(const std::vector<MonitorDashboardTexts::ProcessRow>& rows) {
  QVariantList list;
  for (const MonitorDashboardTexts::ProcessRow& row : rows) {
    list.append(QVariantMap{{"pid", row.pid},
                            {"name", text(row.name)},
                            {"detail", text(row.detail)},
                            {"value", text(row.value)}});
  }
  return list;
}

}  // namespace corvane::MonitorQmlValues
