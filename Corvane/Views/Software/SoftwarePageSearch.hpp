// The software page's search: the service's search text as QML reads and writes it, the searches
// a deep link falls back to, and the hint that a deep link matched no application.
//
// Lives on the GUI thread with the page model that owns it.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include <CleanupKit/Uninstall/SoftwareService.hpp>

namespace corvane {

class SoftwarePageSearch {
 public:
  // `service` must outlive the search.
  explicit SoftwarePageSearch(SoftwareService& service) : service_(service) {}

  // A fresh page: no hint.
  void reset() { unmatchedHint_.clear(); }

  [[nodiscard]] QString query() const;
  // Changes the service's search text only when `query` differs from it.
  void setQuery(const QString& query);
  // Searches for `text`, as a deep link does.
  void search(const std::string& text) { service_.setQuery(text); }

  // Empty while no deep link went unmatched.
  [[nodiscard]] QString unmatchedHint() const { return unmatchedHint_; }
  // Says that the application named `named` was not found; "this application" without a name.
  void setUnmatched(const std::optional<std::string>& named);

 private:
  SoftwareService& service_;
  QString unmatchedHint_;
};

}  // namespace corvane
