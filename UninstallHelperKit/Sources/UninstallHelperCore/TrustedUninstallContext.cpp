/*
 * Builds the context in which a move runs. production checks the process, the caller, the service
 * name and the home path before it fills in the fixed locations; stagingIn derives a copy that
 * stages elsewhere and leaves the original unchanged.
 */
#include <unistd.h>

#include <UninstallHelperCore/FileOperations.hpp>
#include <UninstallHelperCore/TrustedUninstallContext.hpp>

namespace corvane {

CoreExpected<TrustedUninstallContext> TrustedUninstallContext::production(
    std::uint32_t userUID, std::string_view homeDirectory, std::string_view serviceIdentifier) {
  const bool knownService = serviceIdentifier == productionServiceIdentifier ||
                            serviceIdentifier == developmentServiceIdentifier;
  if (::geteuid() != 0 || userUID == 0 || !knownService ||
      !FileOperations::isAbsoluteNormalized(homeDirectory) || homeDirectory == "/") {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::invalidContext));
  }
  // The values follow the order of the fields. The 0 is the staging owner, root, and the empty
  // last one leaves the staging folder named by the service identifier.
  return TrustedUninstallContext{userUID,
                                 std::string(homeDirectory),
                                 std::string(productionApplicationsDirectory),
                                 std::string(productionStagingAnchor),
                                 std::string(serviceIdentifier),
                                 0,
                                 true,
                                 std::string(productionUnpackagedApplicationsDirectory),
                                 std::string(productionPackageDatabaseDirectory),
                                 {}};
}

TrustedUninstallContext TrustedUninstallContext::stagingIn(std::string_view folder) const {
  TrustedUninstallContext moved = *this;
  moved.stagingAnchor = std::string(folder);
  // The leading dot matters: a hidden name is refused as an unpackaged folder to move.
  moved.stagingFolder = "." + serviceIdentifier;
  return moved;
}

}  // namespace corvane
