// Fixtures shared by the application's C++ tests: preferences in a temporary file, a language
// resolver with a chosen list of preferred languages, a localizer over tables given as text, and
// a desktop whose appearance the test sets.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Theme/DesktopAppearance.hpp"

namespace corvane::testing {

// Table texts by language code.
using Tables = std::map<std::string, std::string>;

// The application's built-in tables, English and Simplified Chinese.
[[nodiscard]] Tables builtInTables();

struct LanguageFixture {
  explicit LanguageFixture(Tables tables = {}, std::vector<std::string> preferred = {"en-US"})
      : tables(std::move(tables)), preferred(std::move(preferred)) {}

  TemporaryDirectory root;
  NotificationCenter notifications;
  UserDefaults defaults{root / "defaults.json", notifications};
  std::map<std::string, std::string> tables;
  std::vector<std::string> preferred;
  int preferredReads = 0;
  std::map<std::string, int> tableLoads;
  LanguageResolver resolver{defaults, notifications, [this] {
                              ++preferredReads;
                              return preferred;
                            }};
  Localizer localizer{resolver, [this](std::string_view code) -> std::optional<std::string> {
                        ++tableLoads[std::string(code)];
                        const auto found = tables.find(std::string(code));
                        return found == tables.end() ? std::nullopt
                                                     : std::optional<std::string>(found->second);
                      }};

  void setLanguage(std::string_view stored) {
    ASSERT_TRUE(defaults.set(LanguageResolver::storedLanguageKey, std::string(stored)).hasValue());
  }
};

class FakeDesktopAppearance final : public DesktopAppearance {
 public:
  [[nodiscard]] bool prefersDark() const override { return dark_; }
  [[nodiscard]] bool prefersHighContrast() const override { return highContrast_; }
  void setPrefersDark(bool dark) {
    dark_ = dark;
    Q_EMIT changed();
  }
  void setPrefersHighContrast(bool highContrast) {
    highContrast_ = highContrast;
    Q_EMIT changed();
  }
  [[nodiscard]] bool prefersReducedMotion() const override { return reducedMotion_; }
  void setPrefersReducedMotion(bool reduced) {
    reducedMotion_ = reduced;
    Q_EMIT changed();
  }

 private:
  bool dark_ = false;
  bool highContrast_ = false;
  bool reducedMotion_ = false;
};

// A D-Bus daemon of the test's own, stopped with the object; stand-ins for desktop services
// register on it.
class PrivateBus {
 public:
  PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  ~PrivateBus();

  // The address to connect to; empty when the daemon could not be started.
  [[nodiscard]] const QByteArray& address() const { return address_; }

 private:
  QProcess daemon_;
  QByteArray address_;
};

// One line of the application's own sources.
struct SourceLine {
  std::string file;  // relative to the application's folder ("Views/Components/CVCard.qml")
  int number = 0;    // 1-based
  std::string text;
  [[nodiscard]] std::string place() const { return file + ":" + std::to_string(number); }
};

// Calls `visit` for every line of the application's C++ and QML sources (.cpp, .hpp, .qml, .js),
// tests left out, except comment lines, which show usage examples rather than uses.
void forEachSourceLine(const std::function<void(const SourceLine&)>& visit);

// Runs the event loop until `done` holds or ten seconds pass; false on time-out.
bool waitUntil(const std::function<bool()>& done);
// As `waitUntil`, for up to a minute: for a child process on a machine that may be busy.
bool waitPatiently(const std::function<bool()>& done);

// An item of the scene under `root` by its object name, repeater-made ones included
// (QObject::findChild misses those: they are children of their item, not of its object); null
// when there is none.
[[nodiscard]] QQuickItem* findItem(QQuickItem* root, const QString& name);

}  // namespace corvane::testing
