/*
 * Checks that Qt's own dialog texts follow the interface language. A LanguageFixture supplies the
 * resolver and the notifications, a QtTranslations object reacts to them, and qtCancel reads the
 * outcome back through QCoreApplication. Installed translations are state of the whole process, so
 * the object's lifetime also decides what qtCancel returns.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include "Foundation/Localization/QtTranslations.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using testing::LanguageFixture;

// A text of Qt's standard dialog buttons, which Qt's Chinese catalogue translates.
QString qtCancel() {
  return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

const QString english = QStringLiteral("Cancel");
const QString chinese = QStringLiteral("取消");

bool chineseCatalogueInstalled() {
  return QFileInfo::exists(
      QDir(QtTranslations::systemDirectory()).filePath(QStringLiteral("qtbase_zh_CN.qm")));
}

TEST(QtTranslationsTests, QtsOwnTextsFollowTheInterfaceLanguageAsItChanges) {
  // Without the catalogue file the Chinese expectations could not hold, so the test skips itself
  // on such a machine.
  if (!chineseCatalogueInstalled()) {
    GTEST_SKIP() << "Qt's Simplified Chinese catalogue (package qt6-translations-l10n) is not "
                    "installed in "
                 << QtTranslations::systemDirectory().toStdString();
  }
  LanguageFixture fixture({}, {"zh-CN"});
  {
    QtTranslations translations(fixture.resolver, fixture.notifications);
    EXPECT_EQ(qtCancel(), chinese);  // the system's language, from the start

    fixture.setLanguage("en");
    EXPECT_EQ(qtCancel(), english);
    fixture.setLanguage("zh-Hans");
    EXPECT_EQ(qtCancel(), chinese);
    fixture.setLanguage("system");
    fixture.preferred = {"en-GB"};
    // The changed preference list is announced by posting the notification by hand; the stored
    // choice is "system", so the list decides the language.
    fixture.notifications.post(std::string(LanguageResolver::localeDidChangeNotification));
    EXPECT_EQ(qtCancel(), english);
    fixture.preferred = {"zh-CN"};
    fixture.notifications.post(std::string(LanguageResolver::localeDidChangeNotification));
    EXPECT_EQ(qtCancel(), chinese);
  }
  EXPECT_EQ(qtCancel(), english);  // removed with the object
}

TEST(QtTranslationsTests, AMissingCatalogueLeavesQtsTextsEnglish) {
  LanguageFixture fixture({}, {"en-US"});
  QtTranslations translations(fixture.resolver, fixture.notifications,
                              QString::fromStdString(fixture.root / "no-catalogues"));
  EXPECT_FALSE(translations.apply(AppLanguage::chinese));
  EXPECT_EQ(qtCancel(), english);
  // English succeeds with the same folder, which the test leaves unfilled, because Qt's source
  // texts are already English.
  EXPECT_TRUE(translations.apply(AppLanguage::english));
  EXPECT_EQ(qtCancel(), english);
}

}  // namespace
}  // namespace corvane
