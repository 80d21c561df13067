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
  }
  return {};
}

}  // namespace corvane
