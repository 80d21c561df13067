/*
 * Maps an appearance choice to the text key of its title; `system`, like any value outside the
 * three cases, takes the final return.
 */
#include "Foundation/Theme/AppAppearance.hpp"

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

std::string_view titleKey(AppAppearance appearance) {
  switch (appearance) {
    case AppAppearance::light:
      return textKey("settings.appearance_light");
    case AppAppearance::dark:
      return textKey("settings.appearance_dark");
    case AppAppearance::system:
      break;
  }
  return textKey("settings.appearance_system");
}

}  // namespace corvane
