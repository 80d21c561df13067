// The allow-list match that the scan and Trash gates share, and the scan gate built on it.
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

namespace Detail {

bool underAllowedPrefix(const GatePath& judged, const std::vector<AllowPrefix>& prefixes,
                        bool sensitive) {
  if (prefixes.empty() || sensitive) {
    return false;
  }
  for (const AllowPrefix& prefix : prefixes) {
    if (prefix.lexical.empty()) {
      continue;  // an empty prefix would hold every path
    }
    const bool lexicallyInside = Path::isEqualOrUnder(judged.lexical, prefix.lexical);
    const bool resolvedInside = Path::isEqualOrUnder(judged.resolved, prefix.resolved);
    // Without a lexical match, only a prefix that is itself reached through a link may accept.
    if (!lexicallyInside && (!resolvedInside || prefix.resolved == prefix.lexical)) {
      continue;
    }
    if (!prefix.usable) {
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
  const std::shared_ptr<const Detail::GateTables> tables =
      Detail::GateTables::of(Detail::gateHome(home, context), context);
  const Detail::GatePath judged = Detail::gatePath(path);
  if (tables->sensitive().holdsEitherForm(judged) ||
      Detail::isBrowserCredentialName(judged.resolvedAgain()) ||
      Detail::isTrashStructure(judged, *tables)) {
    return false;
  }
  // A sensitive path was refused above.
  constexpr bool sensitive = false;
  // Caches of these tools may sit inside container folders that step below refuses.
  if (Detail::underAllowedPrefix(judged, tables->scanToolData(), sensitive)) {
    return true;
  }
  // The caches in Flatpak's and Snap's per-application folders, which that step refuses whole.
  if (Detail::isSandboxedAppCache(judged, *tables)) {
    return true;
  }
  if (tables->scanBlocks().holdsEitherForm(judged)) {
    return false;
  }
  return Detail::underAllowedPrefix(judged, tables->junk(), sensitive);
}

}  // namespace PathGate
}  // namespace corvane
