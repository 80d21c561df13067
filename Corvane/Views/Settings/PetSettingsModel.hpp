// The settings page's pet section: the built-in pets and the installed packs with the one in use
// marked, switching with one click, importing a pack from a ZIP archive picked in an open panel
// (cancellable while it runs), removing a pack after a confirmation, and the status line of the
// last import or removal. Main thread; the archive work runs on a worker inside the pack store.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Services/Pet/PetPack.hpp"
#include "Views/Settings/PetSettingsEnvironment.hpp"
#include "Views/Settings/PetSettingsRows.hpp"

namespace corvane {

class PetPackStoreObject;

class PetSettingsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // In the skins' declared order.
  Q_PROPERTY(QList<corvane::PetSkinRow> skins READ skins NOTIFY listsChanged)
  // In the store's order. Changes only when its content does, so rows stay while the selection
  // moves.
  Q_PROPERTY(QList<corvane::PetPackRow> packs READ packs NOTIFY listsChanged)
  // The marked rows: the active pack's id, else the stored skin; at most one is not empty.
  Q_PROPERTY(QString activePackId READ activePackId NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedSkin READ selectedSkin NOTIFY selectionChanged)
  Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
  Q_PROPERTY(bool hintIsFailure READ hintIsFailure NOTIFY hintChanged)
  Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
  Q_PROPERTY(bool hasPendingRemoval READ hasPendingRemoval NOTIFY pendingRemovalChanged)
  // The removal question's title, naming the pending pack (empty name when none).
  Q_PROPERTY(QString pendingRemovalTitle READ pendingRemovalTitle NOTIFY pendingRemovalChanged)

 public:
  static constexpr std::string_view skinKey = "pet.skin";

  // On the application's services.
  explicit PetSettingsModel(QObject* parent = nullptr);
  explicit PetSettingsModel(PetSettingsEnvironment environment, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PetSettingsModel)
  ~PetSettingsModel() override;

  [[nodiscard]] QList<PetSkinRow> skins() const { return skins_; }
  [[nodiscard]] QList<PetPackRow> packs() const { return packs_; }
  [[nodiscard]] QString activePackId() const { return activePackId_; }
  [[nodiscard]] QString selectedSkin() const { return selectedSkin_; }
  [[nodiscard]] QString hint() const { return hint_; }
  [[nodiscard]] bool hintIsFailure() const { return isFailureText(hint_); }
  [[nodiscard]] bool importing() const { return importing_; }
  [[nodiscard]] bool hasPendingRemoval() const { return pendingRemoval_.has_value(); }
  [[nodiscard]] QString pendingRemovalTitle() const;

  // The stored skin's raw value, "knight" when none is stored.
  [[nodiscard]] QString skin() const;

  // A status text shown as a failure: it begins with the failure prefix of the current language
  // or with "Failed".
  [[nodiscard]] static bool isFailureText(const QString& text);
  // The image address of a pack's idle frame, keyed by the folder that holds its sheet.
  [[nodiscard]] static QString previewSource(const PetPack& pack);

  // Each time the section shows: the store lists its packs again.
  Q_INVOKABLE void appeared();
  // When the section goes: a running import is cancelled.
  Q_INVOKABLE void disappeared();
  // After a change of the interface language: the status line goes.
  Q_INVOKABLE void languageChanged();

  // Stores the skin at once and leaves any active pack.
  Q_INVOKABLE void chooseSkin(const QString& skin);
  Q_INVOKABLE void selectPack(const QString& id);

  // Asks for an archive; a chosen one is imported on a worker.
  Q_INVOKABLE void importPetPack();
  Q_INVOKABLE void cancelImport();

  // Marks the pack for removal, which asks first.
  Q_INVOKABLE void askRemoval(const QString& id);
  Q_INVOKABLE void cancelRemoval();
  Q_INVOKABLE void removePendingPetPack();

 Q_SIGNALS:
  void listsChanged();
  void selectionChanged();
  void hintChanged();
  void importingChanged();
  void pendingRemovalChanged();

 private:
  void refresh();
  void setHint(const QString& hint);
  void startImport(const QString& path);
  void importFinished(bool succeeded, bool cancelled, const QString& packId,
                      const QString& errorKey, const QString& errorText);

  PetSettingsEnvironment environment_;
  std::unique_ptr<PetPackStoreObject> importer_;
  Connection defaultsObserver_;
  QList<PetSkinRow> skins_;
  QList<PetPackRow> packs_;
  QString activePackId_;
  QString selectedSkin_;
  QString hint_;
  bool importing_ = false;
  bool picking_ = false;
  std::optional<PetPack> pendingRemoval_;
};

}  // namespace corvane
