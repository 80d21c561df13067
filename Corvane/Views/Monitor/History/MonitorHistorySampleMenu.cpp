/*
 * Serves a flat list of frame times to QML: setFrames keeps just the time and the gap flag, and
 * data formats a row's text when asked, so a language change needs a signal but no new entries.
 */
#include "Views/Monitor/History/MonitorHistorySampleMenu.hpp"

#include <QString>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane {

void MonitorHistorySampleMenu::setFrames(const std::vector<MonitorHistoryFrame>& frames) {
  std::vector<Entry> entries;
  entries.reserve(frames.size());
  for (const MonitorHistoryFrame& frame : frames) {
    entries.push_back({frame.time, frame.gap});
  }
  // A reset makes views drop their rows and start over, so an unchanged list returns before it.
  if (entries == entries_) {
    return;
  }
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

void MonitorHistorySampleMenu::languageChanged() {
  // With no entries there is no last row to name: the range would end at index -1.
  if (!entries_.empty()) {
    Q_EMIT dataChanged(index(0), index(static_cast<int>(entries_.size()) - 1), {TextRole});
  }
}

int MonitorHistorySampleMenu::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant MonitorHistorySampleMenu::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
    return {};
  }
  const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
  if (role == GapRole) {
    return entry.gap;
  }
  if (role == TextRole || role == Qt::DisplayRole) {
    std::string text = Format::mediumTime(entry.time);
    if (entry.gap) {
      text += " \u00B7 " + L10n::string("history.gap");
    }
    return QString::fromStdString(text);
  }
  return {};
}

QHash<int, QByteArray> MonitorHistorySampleMenu::roleNames() const {
  return {{TextRole, "text"}, {GapRole, "gap"}};
}

}  // namespace corvane
