/*
 * Carries the search text between QML's QString and the service's std::string without keeping a
 * copy, and builds the localized hint for a deep link that matched nothing.
 */
#include "Views/Software/SoftwarePageSearch.hpp"

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"

namespace corvane {

QString SoftwarePageSearch::query() const {
  return qtText(service_.query());
}

void SoftwarePageSearch::setQuery(const QString& query) {
  if (query.toStdString() != service_.query()) {
    service_.setQuery(query.toStdString());
  }
}

void SoftwarePageSearch::setUnmatched(const std::optional<std::string>& named) {
  unmatchedHint_ = QString::fromStdString(
      L10n::format("software.not_found", {named ? *named : L10n::string("software.this_app")}));
}

}  // namespace corvane
