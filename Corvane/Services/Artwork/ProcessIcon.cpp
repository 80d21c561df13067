#include "Services/Artwork/ProcessIcon.hpp"

#include <QUrl>
#include <limits>

#include <CleanupKit/Apps/AppBundle.hpp>

#include "Services/Artwork/SoftwareAppIcon.hpp"
#include "Services/Artwork/ThemeIconProvider.hpp"

namespace corvane::ProcessIcon {
namespace {

// Percent-encoding also covers slashes, so "/a b.png" becomes the single part "%2Fa%20b.png" after
// the provider name.
QString imageSource(const char* provider, const std::string& id) {
  return QStringLiteral("image://") + QString::fromLatin1(provider) + QLatin1Char('/') +
         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(id)));
}

}  // namespace

QString source(const std::optional<RunningApplication>& application) {
  if (!application) {
    return {};
  }
  // A bundle without an icon file gives an empty source here; its `icon` value is not tried.
  if (application->bundlePath && application->bundlePath->ends_with(".app")) {
    const std::optional<std::string> file = AppBundle::iconFilePath(*application->bundlePath);
    return file ? imageSource(SoftwareAppIconProvider::providerId, *file) : QString();
  }
  return application->icon ? sourceOfIcon(*application->icon) : QString();
}

QString sourceOfIcon(const std::string& icon) {
  if (icon.empty()) {
    return {};
  }
  if (icon.front() == '/') {
    return imageSource(SoftwareAppIconProvider::providerId, icon);
  }
  return imageSource(ThemeIconProvider::providerId, icon);
}

QString sourceOfApp(const InstalledApp& app) {
  if (const std::optional<std::string> file = app.iconFilePath()) {
    return imageSource(SoftwareAppIconProvider::providerId, *file);
  }
  return app.source.kind == AppSourceKind::bundle ? QString() : sourceOfIcon(app.icon);
}

QString sourceOfProcess(std::int64_t pid) {
  // The range check must precede the cast, which could otherwise turn a large pid into that of
  // another process.
  if (pid < 1 || pid > std::numeric_limits<std::int32_t>::max()) {
    return {};
  }
  return source(RunningApplications::shared()->application(static_cast<std::int32_t>(pid)));
}

}  // namespace corvane::ProcessIcon
