// Engine texts, which are UTF-8, as Qt strings for the page models' values.
#pragma once

#include <QString>
#include <string_view>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

inline QString qtText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The interface language's text for `key`.
inline QString localizedText(std::string_view key) {
  return qtText(L10n::string(key));
}

}  // namespace corvane
