/*
 * Puts a `CommandPalette` behind QML properties and flattens its sections into list rows. A new
 * query, web-site address or selection, changed defaults and a changed language all end in
 * `refresh()`, which rebuilds the rows from the palette and announces what differs. In the other
 * direction the palette acts through callbacks handed over at construction: some become signals of
 * this object, the rest go to the desktop services and the menu bar controller.
 */
#include "Views/Palette/CommandPaletteModel.hpp"

#include <QDesktopServices>
#include <QUrl>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/MenuBar/MenuBarController.hpp"

namespace corvane {

CommandPaletteModel::CommandPaletteModel(QObject* parent)
    : CommandPaletteModel(AppNavigator::shared(), UserDefaults::standard(),
                          NotificationCenter::shared(), parent) {}

// `websiteURL_` is declared before `palette_`, so it already exists when the palette receives the
// callback that reads it; keep that member order.
CommandPaletteModel::CommandPaletteModel(AppNavigator& navigator, UserDefaults& defaults,
                                         NotificationCenter& notifications, QObject* parent)
    : QObject(parent),
      palette_({.navigator = &navigator,
                .notifications = &notifications,
                .defaults = &defaults,
                .websiteURL = [this] { return websiteURL_.toStdString(); },
                .openURL =
                    [](const std::string& url) {
                      QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
                    },
                .replayGuide = [this] { Q_EMIT guideReplayRequested(); },
                .toggleStatusPanel =
                    [](CommandTrigger trigger) {
                      MenuBarController::shared().toggleWindowPanel(trigger);
                    },
                .close = [this] { Q_EMIT closeRequested(); }}) {
  // Titles follow the language, the appearance command's subtitle the stored appearance.
  const auto onChange = [this](const Notification&) { refresh(); };
  defaultsObserver_ = observeOnObject(
      notifications, std::string(UserDefaults::didChangeNotification), *this, onChange);
  localeObserver_ = observeOnObject(
      notifications, std::string(LanguageResolver::localeDidChangeNotification), *this, onChange);
  // Fills the rows for the first read. Nothing is selected yet, so `selectedRow()` is -1 until
  // `selectFirst()` or a selection move.
  refresh();
}

void CommandPaletteModel::setQuery(const QString& query) {
  // Writing the same text back, as a QML binding may do, ends here without a signal or a rebuild.
  if (query.toStdString() == palette_.query()) {
    return;
  }
  palette_.setQuery(query.toStdString());
  Q_EMIT queryChanged();
  refresh();
}

QString CommandPaletteModel::selectedID() const {
  return QString::fromStdString(palette_.selectedID().value_or(""));
}

// Counts header rows too: with the first match selected this is 1, because row 0 holds its
// section's header.
int CommandPaletteModel::selectedRow() const {
  return palette_.selectedID() ? rows_.indexOf(selectedID()) : -1;
}

void CommandPaletteModel::setWebsiteURL(const QString& url) {
  if (websiteURL_ != url) {
    websiteURL_ = url;
    Q_EMIT websiteURLChanged();
    refresh();
  }
}

void CommandPaletteModel::selectFirst() {
  palette_.selectFirst();
  refresh();
}

void CommandPaletteModel::moveSelection(int delta) {
  palette_.moveSelection(delta);
  refresh();
}

void CommandPaletteModel::executeSelected() {
  palette_.executeSelected();
}

void CommandPaletteModel::execute(const QString& id) {
  (void)palette_.execute(id.toStdString());
}

void CommandPaletteModel::refresh() {
  const bool wasEmpty = empty();
  // Taken before the update, since `rowsChanged` depends on comparing the old row count with the
  // new one.
  const int countBefore = static_cast<int>(rows_.rows().size());
  std::vector<CommandPaletteRowModel::Row> rows;
  for (const CommandSection& section : palette_.groupedSections()) {
    rows.push_back({.id = QStringLiteral("group.") +
                          QString::fromUtf8(rawValue(section.group).data(),
                                            static_cast<qsizetype>(rawValue(section.group).size())),
                    .kind = CommandPaletteRowModel::Kind::Header,
                    .title = QString::fromStdString(L10n::string(titleKey(section.group)))});
    // An absent selection equals no id, so then no row is marked.
    for (const CommandItem& item : section.items) {
      rows.push_back({.id = QString::fromStdString(item.id),
                      .kind = CommandPaletteRowModel::Kind::Command,
                      .title = QString::fromStdString(item.title),
                      .subtitle = QString::fromStdString(item.subtitle.value_or("")),
                      .systemImage = QString::fromStdString(item.systemImage),
                      .shortcut = QString::fromStdString(item.shortcut.value_or("")),
                      .selected = palette_.selectedID() == item.id});
    }
  }
  rows_.update(std::move(rows));
  if (wasEmpty != empty() || countBefore != static_cast<int>(rows_.rows().size())) {
    Q_EMIT rowsChanged();
  }
  // Looked up only after the rows are replaced, because the position is searched in them. Id and
  // row are compared separately: when a narrower query moves the still selected command from row 5
  // to row 1, the id stays but `selectedRow` must be announced.
  const int row = selectedRow();
  if (shownSelection_ != selectedID() || shownRow_ != row) {
    shownSelection_ = selectedID();
    shownRow_ = row;
    Q_EMIT selectionChanged();
  }
}

}  // namespace corvane
