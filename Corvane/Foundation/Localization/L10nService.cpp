/*
 * Makes the localizer usable from QML by converting Qt strings and variants to the standard types
 * and back. It holds the current language code and compares it again after a settings or locale
 * notification, emitting languageChanged only on a real difference. Lookups themselves go straight
 * to the localizer.
 */
#include "Foundation/Localization/L10nService.hpp"

#include <cmath>
#include <vector>

#include "Foundation/Bridge/ObjectThread.hpp"

namespace corvane {
namespace {

FormatArgument argumentFrom(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
      return FormatArgument(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
      // QML numbers are doubles; a whole one is an integer argument.
      const double number = value.toDouble();
      // 3.0 becomes the integer 3, so %@ shows "3" and not "3.000000", while 2.5 stays a double.
      // The bound lies just below 2^53, where doubles still hold each whole number exactly.
      if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15) {
        return FormatArgument(static_cast<std::int64_t>(number));
      }
      return FormatArgument(number);
    }
    default:
      return FormatArgument(value.toString().toStdString());
  }
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

}  // namespace

L10nService::L10nService(Localizer& localizer, NotificationCenter& notifications, QObject* parent)
    : QObject(parent), localizer_(localizer) {
  // Resolving first lets the resolver observe changes before this object does, so its cache is
  // already dropped when `refresh` runs.
  language_ = QString::fromUtf8(rawValue(localizer_.language().current()));
  const auto onChange = [this](const Notification&) { refresh(); };
  // Defaults change for many settings, so both observers share refresh, which ignores changes that
  // leave the language alone.
  defaultsObserver_ = observeOnObject(
      notifications, std::string(UserDefaults::didChangeNotification), *this, onChange);
  localeObserver_ = observeOnObject(
      notifications, std::string(LanguageResolver::localeDidChangeNotification), *this, onChange);
}

L10nService* L10nService::create(QQmlEngine*, QJSEngine*) {
  return new L10nService(Localizer::shared(), NotificationCenter::shared());
}

QString L10nService::string(const QString& key) const {
  return QString::fromStdString(localizer_.string(utf8(key)));
}

QString L10nService::format(const QString& key, const QVariantList& arguments) const {
  std::vector<FormatArgument> converted;
  converted.reserve(static_cast<std::size_t>(arguments.size()));
  for (const QVariant& argument : arguments) {
    converted.push_back(argumentFrom(argument));
  }
  // Calls FormatText::fill directly because Localizer::format takes an initializer list, which
  // cannot be built from a list sized at run time.
  return QString::fromStdString(FormatText::fill(localizer_.string(utf8(key)), converted));
}

void L10nService::refresh() {
  const QString language = QString::fromUtf8(rawValue(localizer_.language().current()));
  if (language != language_) {
    // Stored before the signal, so handlers that read the language already see the new one.
    language_ = language;
    Q_EMIT languageChanged();
  }
}

}  // namespace corvane
