/*
 * Passes calls from QML to the store, converting between Qt and standard types, and relays the
 * store's `changed` as `packsChanged`. An import runs in two steps: a pool thread prepares the
 * pack, then a queued call on the application's thread finishes it and reports. `stop_` serves
 * both as the cancel handle and as the sign that an import is running.
 */
#include "Services/Pet/PetPackStoreObject.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "Services/Pet/PetPackStore.hpp"

namespace corvane {

PetPackStoreObject::PetPackStoreObject(PetPackStore& store, QObject* parent)
    : QObject(parent), store_(store) {
  // The slot captures `this`, so the destructor has to disconnect it from the store, which lives
  // longer.
  changes_ = store_.changed.connect([this] { Q_EMIT packsChanged(); });
}

PetPackStoreObject::~PetPackStoreObject() {
  changes_.disconnect();
  // The worker is asked to stop but not waited for. Its token keeps the stop state alive, and its
  // result is dropped once `self` is null.
  if (stop_) {
    stop_->request_stop();
  }
}

QList<PetPackEntry> PetPackStoreObject::packs() const {
  QList<PetPackEntry> list;
  for (const PetPack& pack : store_.packs()) {
    list.append(PetPackEntry::from(pack));
  }
  return list;
}

QString PetPackStoreObject::activePackId() const {
  return QString::fromStdString(store_.activePackId().value_or(""));
}

void PetPackStoreObject::setActivePackId(const QString& id) {
  store_.setActivePackId(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

PetPackEntry PetPackStoreObject::activePack() const {
  const PetPack* pack = store_.activePack();
  return pack != nullptr ? PetPackEntry::from(*pack) : PetPackEntry();
}

void PetPackStoreObject::reload() {
  store_.reload();
}

void PetPackStoreObject::selectPack(const QString& id) {
  store_.selectPack(id.toStdString());
}

QString PetPackStoreObject::removePack(const QString& id) {
  const Status removed = store_.removePack(id.toStdString());
  return removed ? QString() : QString::fromStdString(removed.error().message);
}

void PetPackStoreObject::importZip(const QUrl& archive) {
  if (stop_) {
    return;
  }
  stop_ = std::make_unique<std::stop_source>();
  Q_EMIT importingChanged();
  QPointer<PetPackStoreObject> self(this);
  // The worker gets copies of all it needs, so it does not reach into the store from its own
  // thread.
  QThreadPool::globalInstance()->start(
      [self, token = stop_->get_token(), path = archive.toLocalFile().toStdString(),
       root = store_.rootPath(), temporary = store_.environment().context.temporaryDirectory,
       limits = store_.environment().limits] {
        auto prepared = PetPackStore::prepareAndInstall(path, root, temporary, token, limits);
        // Posted to the application object because this object may be gone by then; `self` is
        // tested only on the receiving thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, prepared = std::move(prepared)]() mutable {
              if (!self) {
                return;
              }
              const auto outcome = self->store_.finishImport(std::move(prepared));
              // Cleared before the signals, so a handler of `importFinished` can start the next
              // import.
              self->stop_.reset();
              Q_EMIT self->importingChanged();
              // Success carries the id, a refusal a key and a text, a platform error its text
              // alone; whatever remains is reported as cancelled.
              if (outcome) {
                Q_EMIT self->importFinished(true, false,
                                            QString::fromStdString(outcome->manifest.id), {}, {});
              } else if (const auto error = packError(outcome.error())) {
                Q_EMIT self->importFinished(false, false, {},
                                            QString::fromUtf8(localizationKey(*error).data()),
                                            QString::fromUtf8(errorDescription(*error).data()));
              } else if (const auto* platform = std::get_if<PlatformError>(&outcome.error())) {
                Q_EMIT self->importFinished(false, false, {}, {},
                                            QString::fromStdString(platform->message));
              } else {
                Q_EMIT self->importFinished(false, true, {}, {}, {});
              }
            },
            Qt::QueuedConnection);
      });
}

void PetPackStoreObject::cancelImport() {
  // `importing` stays true until the queued step has run, and that step does not look at the
  // token.
  if (stop_) {
    stop_->request_stop();
  }
}

}  // namespace corvane
