// The monitor texts as QML reads them: texts, number lists, label/value lines and process rows
// turned into Qt values with the field names the monitor views bind to.
#pragma once

#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

#include "Views/Monitor/MonitorDashboardTexts.hpp"

namespace corvane::MonitorQmlValues {

[[nodiscard]] QVariantList numbers(const std::vector<double>& values);
// [{label, value}].
[[nodiscard]] QVariantList rows(const std::vector<MonitorDashboardTexts::Row>& rows);
// [{pid, name, detail, value}].
[[nodiscard]] QVariantList processes(const std::vector<MonitorDashboardTexts::ProcessRow>& rows);

}  // namespace corvane::MonitorQmlValues
