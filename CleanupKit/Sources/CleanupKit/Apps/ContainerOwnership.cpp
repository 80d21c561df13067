/*
 * Builds ownership verdicts in a uniform shape and hashes them. The constructor sorts the path and
 * team lists and removes repeats, so two verdicts with the same findings in a different order
 * compare equal and hash alike. The evidence keeps its given order, which therefore counts in
 * both.
 */
#include <CleanupKit/Apps/ContainerOwnership.hpp>
#include <CleanupKit/Detail/PlainTextOrder.hpp>
#include <PlatformKit/Hashing.hpp>

namespace corvane {
namespace {

// Adding a value the list already has does no harm, as the repeat is removed again; without a
// value the list is only sorted.
std::vector<std::string> withOptional(std::vector<std::string> list,
                                      const std::optional<std::string>& extra) {
  if (extra) {
    list.push_back(*extra);
  }
  return Detail::sortedUniqueTexts(std::move(list));
}

void hashList(std::size_t& seed, const std::vector<std::string>& list) {
  // The length goes in first to mark where a list ends. Otherwise "a" in one list followed by an
  // empty list would hash like an empty list followed by "a".
  hashCombine(seed, list.size());
  for (const std::string& text : list) {
    hashCombine(seed, text);
  }
}

}  // namespace

// Members are initialised in the order of their declaration, so the single location and team
// identifier are set before the lists that take them in. Those lists read them through `this->`,
// because the parameters of the same name have been moved from by then.
ContainerOwnership::ContainerOwnership(
    std::string path, std::optional<std::string> bundleID,
    std::optional<std::string> signingIdentifier, std::optional<std::string> teamIdentifier,
    std::optional<std::string> applicationBundlePath, ContainerOwnershipConfidence confidence,
    std::vector<std::string> evidence, std::vector<std::string> applicationBundlePaths,
    std::vector<std::string> teamIdentifiers, std::vector<std::string> liveOwnerPaths,
    bool hasVerifiableApplicationPaths)
    : path(std::move(path)),
      bundleID(std::move(bundleID)),
      signingIdentifier(std::move(signingIdentifier)),
      teamIdentifier(std::move(teamIdentifier)),
      applicationBundlePath(std::move(applicationBundlePath)),
      confidence(confidence),
      evidence(std::move(evidence)),
      applicationBundlePaths(
          withOptional(std::move(applicationBundlePaths), this->applicationBundlePath)),
      teamIdentifiers(withOptional(std::move(teamIdentifiers), this->teamIdentifier)),
      liveOwnerPaths(Detail::sortedUniqueTexts(std::move(liveOwnerPaths))),
      hasVerifiableApplicationPaths(hasVerifiableApplicationPaths) {}

}  // namespace corvane

std::size_t std::hash<corvane::ContainerOwnership>::operator()(
    const corvane::ContainerOwnership& ownership) const noexcept {
  // Covers the same fields as the defaulted `==`; a new member belongs here too, in the form that
  // `==` compares.
  std::size_t seed = 0;
  corvane::hashCombine(seed, ownership.path);
  corvane::hashCombine(seed, ownership.bundleID);
  corvane::hashCombine(seed, ownership.signingIdentifier);
  corvane::hashCombine(seed, ownership.teamIdentifier);
  corvane::hashCombine(seed, ownership.applicationBundlePath);
  corvane::hashCombine(seed, ownership.confidence);
  corvane::hashList(seed, ownership.evidence);
  corvane::hashList(seed, ownership.applicationBundlePaths);
  corvane::hashList(seed, ownership.teamIdentifiers);
  corvane::hashList(seed, ownership.liveOwnerPaths);
  corvane::hashCombine(seed, ownership.hasVerifiableApplicationPaths);
  return seed;
}
