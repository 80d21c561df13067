// What QML tests need beyond the application's own types: writing the preferences and posting
// notifications, as the settings page and the menu commands do, and a place for snapshots.
#pragma once

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QQuickItem>
#include <QUrl>
#include <memory>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Identity/LocalIdentity.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "ShownTextAudit.hpp"
#include "Views/Window/WindowControlsObject.hpp"

class TestEnvironment : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  Q_INVOKABLE bool setDefault(const QString& key, const QString& value) {
    return corvane::UserDefaults::standard().set(key.toStdString(), value.toStdString()).hasValue();
  }
  Q_INVOKABLE bool removeDefault(const QString& key) {
    return corvane::UserDefaults::standard().remove(key.toStdString()).hasValue();
  }
  // The Boolean stored under `key`, or undefined when there is none of that type.
  Q_INVOKABLE QVariant booleanDefault(const QString& key) const {
    const auto value = corvane::UserDefaults::standard().boolean(key.toStdString());
    return value.hasValue() ? QVariant(value.value()) : QVariant();
  }
  Q_INVOKABLE void post(const QString& name) {
    corvane::NotificationCenter::shared().post(name.toStdString());
  }
  // Where a snapshot named `name` ("card-light.png") goes: the build folder's snapshots, for
  // people to look at.
  Q_INVOKABLE QString snapshotPath(const QString& name) const {
    const QDir folder(QStringLiteral(CORVANE_SNAPSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(name);
  }
  // Puts text, a file and an image on the clipboard, as another application might.
  Q_INVOKABLE void fillClipboard() {
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("earlier text"));
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/earlier-file"))});
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data.release());
  }
  Q_INVOKABLE QStringList clipboardFormats() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr ? data->formats() : QStringList();
  }
  Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
  // Shows the window buttons as GNOME's layout text `layout` has them, from then on whatever the
  // desktop says; false, changing nothing, for a text that is no layout.
  Q_INVOKABLE bool useButtonLayout(QObject* controls, const QString& layout) {
    auto* object = qobject_cast<corvane::WindowControlsObject*>(controls);
    const auto parsed = corvane::WindowButtonLayout::fromGnome(layout.toStdString());
    if (object == nullptr || !parsed) {
      return false;
    }
    object->follow(nullptr);
    object->setLayout(*parsed);
    return true;
  }
  // Whether a file exists and is not empty (for snapshots just saved).
  Q_INVOKABLE bool isNonEmptyFile(const QString& path) const { return QFileInfo(path).size() > 0; }
  // What the window of `item` shows that is not in `language` ("en", "zh-Hans"), one line per
  // text; `allowed` holds the names the fixture shows. Empty when all is in the language.
  Q_INVOKABLE QStringList languageProblems(QQuickItem* item, const QString& language,
                                           const QStringList& allowed = {}) const {
    return corvane::testing::ShownTextAudit::problems(item, language, allowed);
  }
  // The short name the health page greets this account by.
  Q_INVOKABLE QString accountName() const {
    return QString::fromStdString(corvane::LocalIdentity::shared().shortName());
  }
  // The interface language in force, "en" or "zh-Hans".
  Q_INVOKABLE QString interfaceLanguage() const {
    return corvane::currentAppLanguage() == corvane::AppLanguage::english
               ? QStringLiteral("en")
               : QStringLiteral("zh-Hans");
  }
};
