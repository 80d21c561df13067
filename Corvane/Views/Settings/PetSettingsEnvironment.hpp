// What the settings page's pet section reaches outside the page: the pack store, the stored skin
// and the open panel that picks a pet pack archive. `current()` is the application's; tests hand
// in their own.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

class PetPackStore;

struct PetArchivePickRequest {
  QString title;
  // Empty: the panel's own choice.
  QString startFolder;
  // In the panel's order: ZIP archives first, then any file.
  QStringList nameFilters;
};

struct PetSettingsEnvironment {
  // Calls `done` once with the chosen local file, or an empty text when the panel was cancelled.
  using ArchivePicker =
      std::function<void(const PetArchivePickRequest&, std::function<void(const QString&)> done)>;

  // All three must outlive the section.
  PetPackStore* store = nullptr;
  UserDefaults* defaults = nullptr;
  NotificationCenter* notifications = nullptr;
  ArchivePicker pickArchive;
  // The user's Downloads folder; empty when there is none.
  QString downloadsFolder;

  [[nodiscard]] static PetSettingsEnvironment current();
};

}  // namespace corvane
