// The application's services behind the pet section; the open panel is a widget file dialog,
// modal to the application.
#include "Views/Settings/PetSettingsEnvironment.hpp"

#include <QFileDialog>
#include <QStandardPaths>

#include "Services/Pet/PetPackStore.hpp"

namespace corvane {
namespace {

// Gathers the shared services and a file picker into one environment value. current() only stores
// pointers and the picker function; a dialog is created each time the picker is called. The picker
// returns while the dialog is still open, and the answer arrives later through the callback.
void pickWithDialog(const PetArchivePickRequest& request,
                    std::function<void(const QString&)> done) {
  auto* dialog =
      new QFileDialog(nullptr, request.title, request.startFolder);  // NOLINT: deletes itself
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilters(request.nameFilters);
  // The signal comes for accepting and for cancelling, so the callback runs either way. The result
  // is tested as well, because a cancelled dialog can still have a file selected.
  QObject::connect(
      dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        done(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
      });
  dialog->open();
}

}  // namespace

PetSettingsEnvironment PetSettingsEnvironment::current() {
  PetSettingsEnvironment environment;
  environment.store = &PetPackStore::shared();
  environment.defaults = &UserDefaults::standard();
  environment.notifications = &NotificationCenter::shared();
  environment.pickArchive = pickWithDialog;
  // value(0) yields an empty text when the list has no entry, where first() needs one.
  environment.downloadsFolder =
      QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
  return environment;
}

}  // namespace corvane
