// Ties an assistant enrichment of a cleanup preview to the preview it was started for: only the
// token that the service holds as active may publish a narrative, and only while the scan
// generation it carries is still the service's.
#pragma once

#include <cstdint>

#include <PlatformKit/UUID.hpp>

namespace corvane {

struct CleanupAIEnrichmentToken {
  UUID id;
  // The service's scan generation when the enrichment began.
  std::int64_t scanGeneration = 0;

  friend bool operator==(const CleanupAIEnrichmentToken&,
                         const CleanupAIEnrichmentToken&) = default;
};

}  // namespace corvane
