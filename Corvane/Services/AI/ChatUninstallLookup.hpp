// The chat's targeted uninstall lookup: a line such as "uninstall Foo" is answered from the whole
// list of installed applications, with an uninstall preview button for the one application it
// names, buttons for the candidates when several fit or only a close one does, and a button that
// opens the software list when none does. Texts are built in, in English or Chinese.
#pragma once

#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>

#include "Services/AI/ModuleChatResult.hpp"

namespace corvane::ChatUninstallLookup {

// At most this many candidates are shown.
inline constexpr std::size_t shownCandidates = 6;

// The answer for `query` among `apps`; the text is English when `english`, else Chinese.
[[nodiscard]] ModuleChatResult answer(std::string_view query, const std::vector<InstalledApp>& apps,
                                      bool english);

}  // namespace corvane::ChatUninstallLookup
