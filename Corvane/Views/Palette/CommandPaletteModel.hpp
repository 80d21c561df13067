// The command palette as QML sees it: the query, the rows of the matching commands by section
// with the selected one marked, and the palette's operations (the arrow keys, Return, a click).
// `CommandPaletteView` creates one per opening, so every opening starts with an empty query; it
// closes the palette when the model asks (`closeRequested`), just before a command runs.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Views/Palette/CommandPalette.hpp"
#include "Views/Palette/CommandPaletteRowModel.hpp"

namespace corvane {

class CommandPaletteModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // The highlighted command's id; empty for none.
  Q_PROPERTY(QString selectedID READ selectedID NOTIFY selectionChanged)
  // The row of the highlighted command in `rows`, or -1.
  Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)
  Q_PROPERTY(corvane::CommandPaletteRowModel* rows READ rows CONSTANT)
  // No command matches the query.
  Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
  // The product web site; the web-site command is listed while it is set.
  Q_PROPERTY(QString websiteURL READ websiteURL WRITE setWebsiteURL NOTIFY websiteURLChanged)

 public:
  // On the shared navigator, standard defaults and shared notifications.
  explicit CommandPaletteModel(QObject* parent = nullptr);
  // The arguments must outlive the model.
  CommandPaletteModel(AppNavigator& navigator, UserDefaults& defaults,
                      NotificationCenter& notifications, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CommandPaletteModel)

  [[nodiscard]] QString query() const { return QString::fromStdString(palette_.query()); }
  void setQuery(const QString& query);
  [[nodiscard]] QString selectedID() const;
  [[nodiscard]] int selectedRow() const;
  [[nodiscard]] CommandPaletteRowModel* rows() { return &rows_; }
  [[nodiscard]] bool empty() const { return rows_.rows().empty(); }
  [[nodiscard]] QString websiteURL() const { return websiteURL_; }
  void setWebsiteURL(const QString& url);

  // The selection on appearing: the first command.
  Q_INVOKABLE void selectFirst();
  Q_INVOKABLE void moveSelection(int delta);
  Q_INVOKABLE void executeSelected();
  // A click on a row.
  Q_INVOKABLE void execute(const QString& id);

  [[nodiscard]] const CommandPalette& palette() const { return palette_; }

 Q_SIGNALS:
  void queryChanged();
  void selectionChanged();
  void rowsChanged();
  void websiteURLChanged();
  // The palette must close; a command may run right after.
  void closeRequested();
  // The guide command: replay the first-run guide.
  void guideReplayRequested();

 private:
  void refresh();

  QString websiteURL_;
  // The selection as last announced.
  QString shownSelection_;
  int shownRow_ = -1;
  CommandPaletteRowModel rows_;
  CommandPalette palette_;
  Connection defaultsObserver_;
  Connection localeObserver_;
};

}  // namespace corvane
