// The icons of the panel's process rows: which image source an application gets (a bundle's icon
// file, a desktop entry's file or theme icon, none), and theme icons drawn from an icon theme.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Artwork/ProcessIcon.hpp"
#include "Services/Artwork/ThemeIconProvider.hpp"

namespace corvane {
namespace {

// The bundle path ends in .desktop and stays the same in every case, so the icon value alone
// decides the expected source. The parameter is optional because an absent icon and an empty one
// are separate cases in the table.
RunningApplication entryApplication(std::optional<std::string> icon) {
  RunningApplication application;
  application.processIdentifier = 812;
  application.bundlePath = "/usr/share/applications/org.example.Viewer.desktop";
  application.icon = std::move(icon);
  return application;
}

TEST(ProcessIconTests, SourcesOfBundlesEntryFilesAndThemeNames) {
  const testing::TemporaryDirectory folder;
  folder.writeFile("Viewer.app/Contents/Info.plist",
                   R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIconFile</key><string>Viewer</string></dict></plist>)");
  // The plist names the icon as Viewer without an extension, and the path kept here, with .icns
  // added, is what the table expects. The content is only the text "icns", so the source has to
  // come from paths alone, without decoding an image.
  const std::string icns = folder.writeFile("Viewer.app/Contents/Resources/Viewer.icns", "icns");
  RunningApplication bundle;
  bundle.bundlePath = folder / "Viewer.app";
  RunningApplication bundleWithoutIcon;
  // Other.app is never created on disk, so there is no Info.plist to read and the expected source
  // is empty.
  bundleWithoutIcon.bundlePath = folder / "Other.app";

  // A bare name goes to the themeicon provider as it stands. An absolute path goes to softwareicon
  // percent-encoded, slashes included: "/opt/viewer/icon 1.png" becomes
  // "%2Fopt%2Fviewer%2Ficon%201.png", which keeps the whole path in one URL segment.
  const struct {
    std::optional<RunningApplication> application;
    QString source;
  } cases[] = {
      {std::nullopt, QString()},
      {entryApplication(std::nullopt), QString()},
      {entryApplication(""), QString()},
      {entryApplication("org.example.Viewer"), "image://themeicon/org.example.Viewer"},
      {entryApplication("/opt/viewer/icon 1.png"),
       "image://softwareicon/%2Fopt%2Fviewer%2Ficon%201.png"},
      {bundle, "image://softwareicon/" +
                   QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(icns)))},
      {bundleWithoutIcon, QString()},
  };
  for (const auto& example : cases) {
    EXPECT_EQ(ProcessIcon::source(example.application), example.source)
        << example.source.toStdString();
  }
  EXPECT_TRUE(ProcessIcon::sourceOfProcess(0).isEmpty());
  // 2 to the power 40 does not fit in 32 bits, and cutting it down would leave 0, so this checks
  // that an oversized identifier gives no icon.
  EXPECT_TRUE(ProcessIcon::sourceOfProcess(std::int64_t{1} << 40).isEmpty());
}

TEST(ThemeIconProviderTests, DrawsIconsOfTheThemeAtTheAskedSize) {
  const testing::TemporaryDirectory folder;
  folder.writeFile("fixture/index.theme",
                   "[Icon Theme]\nName=fixture\nDirectories=32x32/apps\n\n"
                   "[32x32/apps]\nSize=32\nType=Fixed\n");
  folder.makeFolder("fixture/32x32/apps");
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(folder / "fixture/32x32/apps/viewer.png")));
  // The theme settings are global to the process, so they are kept here and put back at the end.
  // Only EXPECT checks stand in between: an ASSERT would return early and leave the fixture theme
  // set for later tests.
  const QStringList searchPaths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  QIcon::setThemeSearchPaths({QString::fromStdString(folder.path())});
  QIcon::setThemeName(QStringLiteral("fixture"));

  ThemeIconProvider provider;
  QSize size;
  const QPixmap pixmap = provider.requestPixmap(QStringLiteral("viewer"), &size, QSize(16, 16));
  EXPECT_FALSE(pixmap.isNull());
  EXPECT_EQ(size, QSize(16, 16));
  EXPECT_EQ(pixmap.toImage().pixelColor(8, 8), QColor(Qt::red));
  // The size still holds 16 by 16 from the call before, so the empty size checked next shows that
  // a failed request overwrites it.
  EXPECT_TRUE(provider.requestPixmap(QStringLiteral("no-such-icon"), &size, {}).isNull());
  EXPECT_TRUE(size.isEmpty());
  EXPECT_TRUE(
      provider.requestPixmap(QStringLiteral("fixture%2F32x32%2Fapps%2Fviewer.png"), &size, {})
          .isNull())
      << "a path is no theme name";

  QIcon::setThemeName(themeName);
  QIcon::setThemeSearchPaths(searchPaths);
}

}  // namespace
}  // namespace corvane
