// The errors of the helper client: a helper failure code, a failure of the helper's file engine,
// the caller's cancellation, or a system error, as the uninstall engine's privileged route takes
// them.
#pragma once

#include <string_view>

#include <CleanupKit/Uninstall/UninstallPrivilegedTrash.hpp>

namespace corvane {

using HelperClientError = UninstallPrivilegedTrash::Client::Error;
template <typename T>
using HelperClientExpected = Expected<T, HelperClientError>;

[[nodiscard]] inline Unexpected<HelperClientError> helperFailure(std::string_view code) {
  return Unexpected(HelperClientError(UninstallHelperFailure{std::string(code)}));
}

[[nodiscard]] inline Unexpected<HelperClientError> helperCancellation() {
  return Unexpected(HelperClientError(UninstallSystemTrash::Cancellation{}));
}

[[nodiscard]] inline bool isCancellation(const HelperClientError& error) {
  return std::holds_alternative<UninstallSystemTrash::Cancellation>(error);
}

}  // namespace corvane
