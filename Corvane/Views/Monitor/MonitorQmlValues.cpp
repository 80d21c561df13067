/*
 * Converts number series and process rows from standard types to the Qt lists that QML reads,
 * keeping their order.
 */
#include "Views/Monitor/MonitorQmlValues.hpp"

#include "Foundation/Localization/QtText.hpp"

namespace corvane::MonitorQmlValues {

QList<double> series(const std::vector<double>& values) {
  // Iterators do not convert to double, so the braces pick the range constructor, not a
  // two-element list.
  return {values.begin(), values.end()};
}

QList<MonitorProcessValue> processValues(
    const std::vector<MonitorDashboardTexts::ProcessRow>& rows) {
  QList<MonitorProcessValue> list;
  list.reserve(static_cast<qsizetype>(rows.size()));
  for (const MonitorDashboardTexts::ProcessRow& row : rows) {
    list.append({.pid = row.pid,
                 .name = qtText(row.name),
                 .detail = qtText(row.detail),
                 .value = qtText(row.value)});
  }
  return list;
}

}  // namespace corvane::MonitorQmlValues
