/*
 * Writes a pkaction script that prints the same definition whatever arguments it gets.
 */
#include "ClientFixtures.hpp"

#include <fstream>

#include <sys/stat.h>

#include "PolkitFakes.hpp"

namespace corvane::testing {

FakePkaction::FakePkaction(const UninstallHelperEndpoint& endpoint)
    : folder_(TemporaryDirectory::forUnprivilegedUser()) {
  const std::string path = folder_ / "pkaction";
  // The quoted 'EOF' keeps the shell from expanding anything in the text.
  std::ofstream(path) << "#!/bin/sh\ncat <<'EOF'\n" +
                             pkactionOutput(endpoint.authorizationRightName()) + "\nEOF\n";
  ::chmod(path.c_str(), 0755);
}

}  // namespace corvane::testing
