// The pet section's state and operations.
#include "Views/Settings/PetSettingsModel.hpp"

#include <QPointer>
#include <QUrl>
#include <array>
#include <filesystem>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/Pet/PetPackStore.hpp"
#include "Services/Pet/PetPackStoreObject.hpp"
#include "Services/Pet/PetSkin.hpp"

namespace corvane {
namespace {

// Mirrors the pack store and the stored skin into cached rows and a selection that the page binds
// to. refresh() is the one place that fills these caches; chooseSkin() and selectPack() write to
// the sources instead. An import runs from the picker through startImport() to importFinished(),
// with two flags keeping out a second one. A removal is first held as pending and then carried
// out, and both operations report through the hint.
struct SkinTexts {
  PetSkin skin;
  std::string_view name;
  std::string_view subtitle;
};

// Holds keys, not texts, so refresh() can translate them again after a language change.
constexpr std::array skinTexts = {
    SkinTexts{PetSkin::knight, textKey("pet.skin.knight"), textKey("pet.skin.knight.sub")},
};

QString format(std::string_view key, const QString& argument) {
  return QString::fromStdString(L10n::format(key, {argument.toStdString()}));
}

}  // namespace

PetSettingsModel::PetSettingsModel(QObject* parent)
    : PetSettingsModel(PetSettingsEnvironment::current(), parent) {}

// The store must not be null, since it is dereferenced for the importer, while notifications may
// be. environment_ is declared before importer_, so it is already filled when the importer is
// built from it.
PetSettingsModel::PetSettingsModel(PetSettingsEnvironment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      importer_(std::make_unique<PetPackStoreObject>(*environment_.store)) {
  connect(importer_.get(), &PetPackStoreObject::packsChanged, this, &PetSettingsModel::refresh);
  connect(importer_.get(), &PetPackStoreObject::importFinished, this,
          &PetSettingsModel::importFinished);
  if (environment_.notifications != nullptr) {
    defaultsObserver_ = observeOnObject(*environment_.notifications,
                                        std::string(UserDefaults::didChangeNotification), *this,
                                        [this](const Notification&) { refresh(); });
  }
  refresh();
}

PetSettingsModel::~PetSettingsModel() {
  // The observer's callback captures this, so it is cut off before the members are destroyed.
  defaultsObserver_.disconnect();
}

QString PetSettingsModel::skin() const {
  return QString::fromStdString(
      environment_.defaults->string(skinKey).valueOr(std::string(rawValue(PetSkin::knight))));
}

void PetSettingsModel::refresh() {
  QList<PetSkinRow> skins;
  for (const SkinTexts& entry : skinTexts) {
    skins.append({.skin = QString::fromUtf8(rawValue(entry.skin).data()),
                  .name = localizedText(entry.name),
                  .subtitle = localizedText(entry.subtitle)});
  }
  QList<PetPackRow> packs;
  for (const PetPack& pack : environment_.store->packs()) {
    packs.append({.id = QString::fromStdString(pack.manifest.id),
                  .displayName = QString::fromStdString(pack.manifest.displayName),
                  .preview = previewSource(pack)});
  }
  // Compares content first: a defaults change that has nothing to do with pets also lands here and
  // should not rebuild the rows.
  if (skins != skins_ || packs != packs_) {
    skins_ = std::move(skins);
    packs_ = std::move(packs);
    Q_EMIT listsChanged();
  }
  const auto& active = environment_.store->activePackId();
  QString activePackId = active ? QString::fromStdString(*active) : QString();
  // An active pack hides the stored skin. With pack "p1" active and "knight" stored, the pair is
  // "p1" and empty; once the pack is left, it is empty and "knight". The lists are published
  // before the selection, so a newly marked pack already has its row.
  QString selectedSkin = active ? QString() : skin();
  if (activePackId != activePackId_ || selectedSkin != selectedSkin_) {
    activePackId_ = std::move(activePackId);
    selectedSkin_ = std::move(selectedSkin);
    Q_EMIT selectionChanged();
  }
}

QString PetSettingsModel::pendingRemovalTitle() const {
  return format(
      textKey("settings.pet_remove_title"),
      pendingRemoval_ ? QString::fromStdString(pendingRemoval_->manifest.displayName) : QString());
}

bool PetSettingsModel::isFailureText(const QString& text) {
  const QString prefix = QString::fromStdString(L10n::string("settings.pet_fail_prefix"));
  // Every text starts with an empty prefix, so without the first test a missing translation would
  // turn each hint into a failure.
  return (!prefix.isEmpty() && text.startsWith(prefix)) ||
         text.startsWith(QStringLiteral("Failed"));
}

QString PetSettingsModel::previewSource(const PetPack& pack) {
  // The folder name comes from the sheet's path: "/pets/cat/sheet.png" gives "cat".
  const std::string folder =
      std::filesystem::path(pack.spritesheetURL).parent_path().filename().string();
  return QStringLiteral("image://petpack/%1/%2")
      .arg(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(folder))))
      .arg(pack.frameIndex(PetMood::idle));
}

void PetSettingsModel::appeared() {
  environment_.store->reload();
}

void PetSettingsModel::disappeared() {
  cancelImport();
}

void PetSettingsModel::languageChanged() {
  // The hint is finished text in the old language and cannot be translated again, so it is
  // cleared; refresh() then fetches the skin names anew.
  setHint({});
  refresh();
}

void PetSettingsModel::chooseSkin(const QString& skin) {
  (void)environment_.defaults->set(skinKey, skin.toStdString());
  // The skin is written first, so a refresh caused by leaving the pack already reads the new
  // choice.
  environment_.store->setActivePackId(std::nullopt);
}

void PetSettingsModel::selectPack(const QString& id) {
  environment_.store->selectPack(id.toStdString());
}

void PetSettingsModel::importPetPack() {
  // picking_ covers the time the panel is open, importing_ the work on the archive.
  if (importing_ || picking_ || !environment_.pickArchive) {
    return;
  }
  // Set before the call, because a picker may answer during it; set afterwards, the flag would
  // stay on and block later imports.
  picking_ = true;
  PetArchivePickRequest request{localizedText(textKey("settings.import_pet_panel")),
                                environment_.downloadsFolder,
                                {localizedText(textKey("settings.import_pet_filter_zip")),
                                 localizedText(textKey("settings.import_pet_filter_all"))}};
  // The panel can outlive this model, so the callback holds a guarded pointer and does nothing
  // once the model is gone.
  environment_.pickArchive(request, [self = QPointer(this)](const QString& chosen) {
    if (!self) {
      return;
    }
    self->picking_ = false;
    if (!chosen.isEmpty()) {
      self->startImport(chosen);
    }
  });
}

void PetSettingsModel::startImport(const QString& path) {
  setHint(localizedText(textKey("settings.pet_importing")));
  // Set before the importer starts, so that a result reported during the call is not overwritten.
  importing_ = true;
  Q_EMIT importingChanged();
  importer_->importZip(QUrl::fromLocalFile(path));
}

void PetSettingsModel::cancelImport() {
  // Only passes the request on; importing_ stays true until importFinished() arrives.
  if (importing_) {
    importer_->cancelImport();
  }
}

void PetSettingsModel::importFinished(bool succeeded, bool cancelled, const QString& packId,
                                      const QString& errorKey, const QString& errorText) {
  if (succeeded) {
    // The id stands in for the name when the store does not list the pack.
    QString name = packId;
    for (const PetPack& pack : environment_.store->packs()) {
      if (QString::fromStdString(pack.manifest.id) == packId) {
        name = QString::fromStdString(pack.manifest.displayName);
      }
    }
    setHint(format(textKey("settings.pet_imported"), name));
  } else if (cancelled) {
    setHint(localizedText(textKey("settings.pet_import_cancelled")));
  } else {
    // A key is preferred because it can be translated; the raw error text is used only without
    // one.
    setHint(format(textKey("settings.pet_import_fail"),
                   errorKey.isEmpty() ? errorText : localizedText(errorKey.toStdString())));
  }
  // The hint is already in place when importingChanged goes out, so a listener finds the outcome
  // there.
  importing_ = false;
  Q_EMIT importingChanged();
}

void PetSettingsModel::askRemoval(const QString& id) {
  for (const PetPack& pack : environment_.store->packs()) {
    if (QString::fromStdString(pack.manifest.id) == id) {
      // A copy, so the question keeps its name even if the store lists its packs again meanwhile.
      // An unknown id changes nothing.
      pendingRemoval_ = pack;
      Q_EMIT pendingRemovalChanged();
      return;
    }
  }
}

void PetSettingsModel::cancelRemoval() {
  if (pendingRemoval_) {
    pendingRemoval_.reset();
    Q_EMIT pendingRemovalChanged();
  }
}

void PetSettingsModel::removePendingPetPack() {
  if (!pendingRemoval_) {
    return;
  }
  // Taking the pack out first makes a second call return early, and the local copy still supplies
  // the name after the store has dropped the pack.
  const PetPack pack = *std::exchange(pendingRemoval_, std::nullopt);
  Q_EMIT pendingRemovalChanged();
  const QString name = QString::fromStdString(pack.manifest.displayName);
  if (const Status removed = environment_.store->removePack(pack.manifest.id)) {
    setHint(format(textKey("settings.pet_removed"), name));
  } else {
    setHint(format(textKey("settings.pet_remove_failed"),
                   QString::fromStdString(removed.error().message)));
  }
}

void PetSettingsModel::setHint(const QString& hint) {
  if (hint != hint_) {
    hint_ = hint;
    Q_EMIT hintChanged();
  }
}

}  // namespace corvane
