/*
 * Builds the placeholder connection, with dashes for its two labels.
 */
#include <MonitorKit/Network/NetworkConnectionDetails.hpp>

namespace corvane {

NetworkConnectionDetails NetworkConnectionDetails::empty() {
  return NetworkConnectionDetails{.mediaLabel = "\u2014", .linkKind = "\u2014"};
}

}  // namespace corvane
