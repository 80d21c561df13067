// The sample menu's entries: one per shown frame (up to the 4,320 minute samples), oldest first.
// Only the times are kept; an entry's text is made when a view asks for that row, so opening the
// menu formats the rows on show and not the whole list.
// Main thread only.
#pragma once

#include <QAbstractListModel>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/History/MonitorHistoryFrame.hpp>

namespace corvane {

class MonitorHistorySampleMenu : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  enum Role { TextRole = Qt::UserRole + 1, GapRole };

  using QAbstractListModel::QAbstractListModel;

  // The frames' times and gap flags; the model is reset only when they differ.
  void setFrames(const std::vector<MonitorHistoryFrame>& frames);
  // Texts follow the interface language.
  void languageChanged();

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 private:
  struct Entry {
    Clock::WallTime time;
    bool gap = false;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries_;
};

}  // namespace corvane
