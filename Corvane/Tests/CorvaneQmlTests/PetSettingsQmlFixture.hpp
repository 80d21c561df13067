// Pet sections for QML tests over the application's pack store (in the test's private data
// folder, so the frame provider serves its packs): packs written by hand, an open panel that
// answers with the test's choice, and a worker pool the test can hold so an import is still
// running when it is cancelled.
#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <QThreadPool>
#include <future>
#include <memory>
#include <optional>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/Pet/PetPackStore.hpp"
#include "Views/Settings/PetSettingsModel.hpp"

class PetSettingsQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(int panels READ panels NOTIFY panelsChanged)

 public:
  using QObject::QObject;

  [[nodiscard]] int panels() const { return panels_; }

  // A section model; it stays until `release()`.
  Q_INVOKABLE corvane::PetSettingsModel* pets() {
    corvane::PetSettingsEnvironment environment;
    environment.store = &corvane::PetPackStore::shared();
    environment.defaults = &corvane::UserDefaults::standard();
    environment.notifications = &corvane::NotificationCenter::shared();
    environment.downloadsFolder = folder_.path();
    environment.pickArchive = [this](const corvane::PetArchivePickRequest&,
                                     std::function<void(const QString&)> done) {
      ++panels_;
      Q_EMIT panelsChanged();
      done(choice_);
    };
    pets_ = std::make_unique<corvane::PetSettingsModel>(std::move(environment));
    return pets_.get();
  }

  // What the open panel answers: a file, or empty for a cancelled panel.
  Q_INVOKABLE void choose(const QString& path) { choice_ = path; }
  // A file in the fixture's folder that is no archive.
  Q_INVOKABLE QString notAnArchive() {
    const QString path = folder_.filePath(QStringLiteral("pet.zip"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("not a zip");
    return path;
  }

  // An installed pack in folder `id` whose idle frame is the sheet's third cell (a ring).
  Q_INVOKABLE void addPack(const QString& id, const QString& displayName) {
    const QString folder =
        QString::fromStdString(corvane::PetPackStore::shared().rootPath()) + QLatin1Char('/') + id;
    QDir().mkpath(folder);
    QImage sheet(4 * 64, 2 * 64, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int cell = 0; cell < 8; ++cell) {
      painter.setBrush(QColor::fromHsv((cell * 45 + 20) % 360, 170, 230));
      painter.setPen(QPen(QColor(40, 40, 60), 4));
      painter.drawEllipse(QRectF((cell % 4) * 64 + 8, (cell / 4) * 64 + 8, 48, 48));
    }
    painter.end();
    sheet.save(folder + QStringLiteral("/sheet.png"), "PNG");
    {
      QFile manifest(folder + QStringLiteral("/pet.json"));
      manifest.open(QIODevice::WriteOnly);
      manifest.write(QStringLiteral(R"({"id": "%1", "displayName": "%2", "spritesheetPath":
          "sheet.png", "columns": 4, "rows": 2, "moodFrames": {"idle": 2}})")
                         .arg(id, displayName)
                         .toUtf8());
    }
    corvane::PetPackStore::shared().reload();
  }

  // Holds the worker pool until `releaseWorkers()`, so an import waits before it starts.
  Q_INVOKABLE void holdWorkers() {
    QThreadPool& pool = *QThreadPool::globalInstance();
    threads_ = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    gate_.emplace();
    pool.start([gate = gate_->get_future().share()] { gate.wait(); });
  }
  Q_INVOKABLE void releaseWorkers() {
    if (gate_) {
      gate_->set_value();
      gate_.reset();
      QThreadPool::globalInstance()->setMaxThreadCount(threads_);
    }
  }

  // Removes every pack, the selection and the stored skin.
  Q_INVOKABLE void release() {
    releaseWorkers();
    pets_.reset();
    auto& store = corvane::PetPackStore::shared();
    QDir(QString::fromStdString(store.rootPath())).removeRecursively();
    store.setActivePackId(std::nullopt);
    store.reload();
    (void)corvane::UserDefaults::standard().remove("pet.skin");
    choice_.clear();
    panels_ = 0;
  }

 Q_SIGNALS:
  void panelsChanged();

 private:
  QTemporaryDir folder_;
  std::unique_ptr<corvane::PetSettingsModel> pets_;
  QString choice_;
  int panels_ = 0;
  int threads_ = 0;
  std::optional<std::promise<void>> gate_;
};
