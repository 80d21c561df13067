// The refusals every gate shares: the hard-block tables in both path forms and browser credential
// file names.
#include <algorithm>
#include <array>

#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// Entries must be lower case, because they are compared with a lowercased name.
constexpr std::array<std::string_view, 11> browserCredentialNames = {
    "login data", "login data-journal", "web data", "web data-journal", "logins.json",    "key4.db",
    "key3.db",    "logins-backup.json", "cookies",  "cookies-journal",  "account.values",
};

bool isBlockedInEitherForm(std::string_view path, const Detail::ComponentPrefixes& table) {
  // A path with a NUL byte counts as blocked before it is resolved: realpath takes a C string and
  // would see only the part before the NUL.
  return Detail::hasNulByte(path) || table.holdsEitherForm(Detail::gatePath(path));
}

std::shared_ptr<const Detail::GateTables> tablesFor(const std::optional<std::string>& home,
                                                    const PlatformContext& context) {
  return Detail::GateTables::of(Detail::gateHome(home, context), context);
}

}  // namespace

namespace PathGate {

bool isSecretHardBlocked(std::string_view path, const std::optional<std::string>& home,
                         const PlatformContext& context) {
  // The temporary shared pointer keeps the tables alive until the check has finished.
  return isBlockedInEitherForm(path, tablesFor(home, context)->secret());
}

bool isSensitiveHardBlocked(std::string_view path, const std::optional<std::string>& home,
                            const PlatformContext& context) {
  return isBlockedInEitherForm(path, tablesFor(home, context)->sensitive());
}

bool isUninstallHardBlocked(std::string_view path, const std::optional<std::string>& home,
                            const PlatformContext& context) {
  // Unlike the secret and sensitive tables, this one is built anew for each call.
  return isBlockedInEitherForm(
      path, Detail::ComponentPrefixes(uninstallHardBlockPrefixes(home, context)));
}

bool isBrowserCredentialPath(std::string_view path) {
  return Detail::isBrowserCredentialName(normalize(path));
}

}  // namespace PathGate

namespace Detail {

bool isBrowserCredentialName(std::string_view resolved) {
  const std::string name = Text::lowercased(Path::lastComponent(resolved));
  // The two prefixes also catch names such as "Login Data For Account"; the other entries must
  // match the whole name, so "cookies-old" passes.
  return name.starts_with("login data") || name.starts_with("web data") ||
         std::find(browserCredentialNames.begin(), browserCredentialNames.end(), name) !=
             browserCredentialNames.end();
}

GatePath gatePath(std::string_view path) {
  GatePath judged;
  judged.lexical = PathGate::standardizeOnly(path);
  judged.resolved = PathGate::normalize(path);
  judged.loweredLexical = Text::lowercased(judged.lexical);
  judged.loweredResolved =
      judged.resolved == judged.lexical ? judged.loweredLexical : Text::lowercased(judged.resolved);
  return judged;
}

// Resolves the resolved form once more, on first use, and keeps the answer. The result can differ:
// for a path that does not exist, a link whose destination is another link is followed only one
// step per pass.
const std::string& GatePath::resolvedAgain() const {
  if (!resolvedAgain_) {
    // `normalize` standardises first, and the lexical form is standard: it resolves as the path.
    resolvedAgain_ = resolved == lexical ? resolved : PathGate::normalize(resolved);
  }
  return *resolvedAgain_;
}

// Gives the text after the last dot of the final component, in its own letter case: "a.tar.gz"
// gives "gz". A name without a dot, or with its only dot in front like ".bashrc", has no
// extension, while "a." gives an empty one.
std::optional<std::string> pathExtension(std::string_view path) {
  const std::string name = Path::lastComponent(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return std::nullopt;
  }
  return name.substr(dot + 1);
}

}  // namespace Detail
}  // namespace corvane
