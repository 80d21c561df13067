// The string tables built into the application as Qt resources, one folder per language:
// :/Corvane/Foundation/Localization/<code>.lproj/Localizable.strings.
#include <QFile>
#include <QString>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

std::optional<std::string> builtInStringTable(std::string_view code) {
  QFile file(QStringLiteral(":/Corvane/Foundation/Localization/%1.lproj/Localizable.strings")
                 .arg(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()))));
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  const QByteArray content = file.readAll();
  return std::string(content.constData(), static_cast<std::size_t>(content.size()));
}

}  // namespace corvane
