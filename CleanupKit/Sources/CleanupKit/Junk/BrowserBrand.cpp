/*
 * Maps each browser value to its display name; the views point at string literals, so they stay
 * valid for the whole run.
 */
#include <CleanupKit/Junk/BrowserBrand.hpp>

namespace corvane {

std::string_view displayName(BrowserBrand brand) {
  switch (brand) {
    case BrowserBrand::safari:
      return "Safari";
    case BrowserBrand::chrome:
      return "Chrome";
    case BrowserBrand::edge:
      return "Edge";
    case BrowserBrand::firefox:
      return "Firefox";
    case BrowserBrand::chromium:
      return "Chromium";
    case BrowserBrand::brave:
      return "Brave";
    case BrowserBrand::vivaldi:
      return "Vivaldi";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

}  // namespace corvane
