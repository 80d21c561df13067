/*
 * Answers an uninstall request in two stages: name resolution first, then a looser search if that
 * finds nothing. Both stages feed the same helpers, which write the candidate text and append the
 * matching buttons in one pass. Nothing is removed here; the result only carries text and actions
 * for the chat to show. The wording depends on how sure the match is, so a close match is never
 * presented as an exact one.
 */
#include "Services/AI/ChatUninstallLookup.hpp"

#include <algorithm>
#include <string>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/AppQueryMatcher.hpp>
#include <PlatformKit/UUID.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::ChatUninstallLookup {
namespace {

using Kind = TovikAction::Kind;

// Each action gets a fresh UUID, so two buttons for applications of the same name stay distinct.
// Bundle identifier and path travel with it, so the action does not rest on the name alone.
TovikAction uninstallAction(const InstalledApp& app, std::string title, std::string detail) {
  return TovikAction{
      UUID().uuidString(),  Kind::uninstall, std::move(title), std::move(detail), app.name,
      app.bundleIdentifier, app.path};
}

// The candidate lines joined by line breaks, and one uninstall button per candidate.
std::string candidates(const std::vector<InstalledApp>& apps, std::vector<TovikAction>& actions) {
  std::string lines;
  // Caps text and buttons together: with seven applications, six lines and six buttons come out.
  const std::size_t shown = std::min(apps.size(), shownCandidates);
  for (std::size_t index = 0; index < shown; ++index) {
    const InstalledApp& app = apps[index];
    const std::string size = app.formattedSize();
    // The inner parentheses build a std::string first; without them the expression would try to
    // add two C strings.
    lines += (index == 0 ? "" : "\n") + ("· " + app.name + " · " + size);
    actions.push_back(uninstallAction(app, app.name, size));
  }
  return lines;
}

std::string several(std::string_view query, const std::string& lines, bool english) {
  const std::string name(query);
  return english ? "Several apps match “" + name + "”. Pick one:\n" + lines
                 : "有多个应用匹配「" + name + "」，请点选：\n" + lines;
}

}  // namespace

ModuleChatResult answer(std::string_view query, const std::vector<InstalledApp>& apps,
                        bool english) {
  const std::string name(query);
  ModuleChatResult result;
  // Only the name is known from a chat line, so the two other arguments stay empty.
  const AppOwnership::DeepLinkResolution resolution =
      AppOwnership::resolveDeepLink(std::nullopt, std::nullopt, name, apps);
  switch (resolution.kind()) {
    case AppOwnership::DeepLinkResolution::Kind::exact: {
      // Refers into `resolution`, which lives until the function returns; an exact result must
      // hold at least one application.
      const InstalledApp& app = resolution.apps().front();
      const std::string size = app.formattedSize();
      result.summary =
          english ? "Found " + app.name + " (" + size +
                        "). Open uninstall preview — nothing is deleted until you "
                        "confirm."
                  : "找到 " + app.name + "（" + size + "）。打开卸载预览，确认前不会删除。";
      result.actions.push_back(
          uninstallAction(app, L10n::string("software.preview_uninstall"), app.name));
      return result;
    }
    case AppOwnership::DeepLinkResolution::Kind::ambiguous:
      // `candidates` also fills the actions while it builds the text, so the buttons are in place
      // once this statement is done.
      result.summary = several(query, candidates(resolution.apps(), result.actions), english);
      return result;
    case AppOwnership::DeepLinkResolution::Kind::none:
      break;
  }
  // Reached only when name resolution found nothing, so even a single hit here is worded as a
  // closest match that the user has to pick.
  const std::vector<InstalledApp> matches = AppQueryMatcher::findMatches(query, apps, 8);
  if (matches.empty()) {
    result.summary =
        english ? "No installed app matched “" + name +
                      "”. This search used your full app list (not a short top-size "
                      "sample)."
                : "在全部已装应用里没有找到「" + name + "」。这次是全表匹配，不是只看体积前几名。";
    result.actions.push_back(TovikAction{UUID().uuidString(), Kind::openSoftware,
                                         L10n::string("chat.guide.software"), ""});
    return result;
  }
  const std::string lines = candidates(matches, result.actions);
  if (matches.size() == 1) {
    result.summary = english
                         ? "Closest match for “" + name +
                               "” (not an exact name). Confirm before uninstall preview:\n" + lines
                         : "「" + name + "」不是精确应用名，最接近的是：\n" + lines +
                               "\n请点选确认后再打开卸载预览。";
    return result;
  }
  result.summary = several(query, lines, english);
  return result;
}

}  // namespace corvane::ChatUninstallLookup
