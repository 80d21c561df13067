/*
 * Builds the failure for a changed identity and resolves paths, turning errno into a failure
 * value.
 */
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <CleanupKit/Detail/BoundarySupport.hpp>

namespace corvane::UninstallFileBoundary::Detail {

Failure identityChanged(std::string_view path, std::optional<std::string> operation) {
  return Failure{std::string(Failure::identityChanged), std::string(path), std::nullopt,
                 std::move(operation)};
}

Outcome<std::string> realPath(const std::string& path) {
  // Given a null buffer, `realpath` allocates the result, so it must be released with `free`; the
  // pointer does so after the text is copied.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) {
    return Unexpected(posixFailure(path, errno, "realpath"));
  }
  return std::string(resolved.get());
}

}  // namespace corvane::UninstallFileBoundary::Detail
