// The allow-list match that the scan and Trash gates share, and the scan gate built on it.
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

namespace Detail {

bool underAllowedPrefix(std::string_view path, const std::vector<std::string>& prefixes,
                        const std::string& home, const PlatformContext& context) {
  if (prefixes.empty() || PathGate::isSensitiveHardBlocked(path, home, context)) {
    return false;
  }
  const GatePath judged = gatePath(path);
  const std::vector<std::string> sensitive = PathGate::sensitiveHardBlockPrefixes(home, context);
  for (std::string_view prefix : prefixes) {
    if (prefix.ends_with('/')) {
      prefix.remove_suffix(1);
    }
    const std::string lexicalPrefix = PathGate::standardizeOnly(prefix);
    if (lexicalPrefix.empty()) {
      continue;  // an empty prefix would hold every path
    }
    const std::string resolvedPrefix = PathGate::normalize(lexicalPrefix);
    const bool lexicallyInside = Path::isEqualOrUnder(judged.lexical, lexicalPrefix);
    const bool resolvedInside = Path::isEqualOrUnder(judged.resolved, resolvedPrefix);
    // Without a lexical match, only a prefix that is itself reached through a link may accept.
    if (!lexicallyInside && (!resolvedInside || resolvedPrefix == lexicalPrefix)) {
      continue;
    }
    if (PathGate::isUnderComponentPrefixes(lexicalPrefix, sensitive) ||
        PathGate::isUnderComponentPrefixes(resolvedPrefix, sensitive) ||
        PathGate::isSensitiveHardBlocked(resolvedPrefix, home, context)) {
      continue;
    }
    if (!lexicallyInside || resolvedInside || judged.resolved == judged.lexical) {
      return true;
    }
  }
  return false;
}

}  // namespace Detail

namespace PathGate {

bool isPathAllowedForScan(std::string_view path, const std::optional<std::string>& home,
                          const PlatformContext& context) {
  if (Detail::hasNulByte(path)) {
    return false;
  }
  const std::string judgedHome = Detail::gateHome(home, context);
  const Detail::GatePath judged = Detail::gatePath(path);
  if (isSensitiveHardBlocked(path, judgedHome, context) ||
      isBrowserCredentialPath(judged.resolved) ||
      Detail::isTrashStructure(judged, judgedHome, context)) {
    return false;
  }
  // Caches of these tools may sit inside container folders that step below refuses.
  const std::vector<std::string> early = Detail::concatenated(
      {Detail::dockerAllowPrefixes(judgedHome), Detail::aiAllowPrefixes(judgedHome),
       BrowserCleanupCatalog::allowedPathPrefixes(judgedHome)});
  if (Detail::underAllowedPrefix(path, early, judgedHome, context)) {
    return true;
  }
  const std::vector<std::string> blocked = Detail::scanBlockPrefixes(judgedHome, context);
  if (isUnderComponentPrefixes(judged.resolved, blocked) ||
      isUnderComponentPrefixes(judged.lexical, blocked)) {
    return false;
  }
  return Detail::underAllowedPrefix(path, Detail::junkAllowPrefixes(judgedHome, context),
                                    judgedHome, context);
}

}  // namespace PathGate
}  // namespace corvane
