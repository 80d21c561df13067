/*
 * Derives the guide card from its overlay: 500 by 500 gives 460 by 460, compact; below 40, zero.
 */
#include "Views/Guide/UsageGuideCard.hpp"

#include <algorithm>

namespace corvane {

UsageGuideCard UsageGuideCard::in(double overlayWidth, double overlayHeight) {
  return {.width = std::min(std::max(overlayWidth - 40, 0.0), 600.0),
          .height = std::min(std::max(overlayHeight - 40, 0.0), 480.0),
          .compact = overlayHeight < 560};
}

}  // namespace corvane
