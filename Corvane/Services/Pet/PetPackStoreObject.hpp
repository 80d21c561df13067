// The pet pack store for QML, the `PetPackStore` singleton: the listed packs, the selection
// (writable), removal and an import that prepares on a worker and can be cancelled. Main thread.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <stop_token>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Foundation/Bridge/SharedServiceFace.hpp"
#include "Services/Pet/PetPackEntry.hpp"
#include "Services/Pet/PetPackStore.hpp"

namespace corvane {

class PetPackStoreObject : public QObject,
                           public SharedServiceFace<PetPackStoreObject, PetPackStore> {
  Q_OBJECT
  QML_NAMED_ELEMENT(PetPackStore)
  QML_SINGLETON
  Q_PROPERTY(QList<corvane::PetPackEntry> packs READ packs NOTIFY packsChanged)
  Q_PROPERTY(QString activePackId READ activePackId WRITE setActivePackId NOTIFY packsChanged)
  Q_PROPERTY(corvane::PetPackEntry activePack READ activePack NOTIFY packsChanged)
  Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

 public:
  // `store` must outlive the object.
  explicit PetPackStoreObject(PetPackStore& store, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PetPackStoreObject)
  ~PetPackStoreObject() override;

  // In listing order.
  [[nodiscard]] QList<PetPackEntry> packs() const;
  // Empty: none.
  [[nodiscard]] QString activePackId() const;
  void setActivePackId(const QString& id);
  // The active pack as in `packs`; an empty id when none.
  [[nodiscard]] PetPackEntry activePack() const;
  [[nodiscard]] bool importing() const { return static_cast<bool>(stop_); }

  Q_INVOKABLE void reload();
  Q_INVOKABLE void selectPack(const QString& id);
  // Empty on success, else the failure's description.
  Q_INVOKABLE QString removePack(const QString& id);
  // Starts importing the local archive; `importFinished` reports the outcome. Ignored while an
  // import runs.
  Q_INVOKABLE void importZip(const QUrl& archive);
  Q_INVOKABLE void cancelImport();

 Q_SIGNALS:
  void packsChanged();
  void importingChanged();
  // `errorKey` is a "pet.error." key for a refusal, empty otherwise; `errorText` describes any
  // other failure.
  void importFinished(bool succeeded, bool cancelled, const QString& packId,
                      const QString& errorKey, const QString& errorText);

 private:
  PetPackStore& store_;
  Connection changes_;
  std::unique_ptr<std::stop_source> stop_;
};

}  // namespace corvane
