// The uninstall sheets' services on this machine: the software service's residual search and
// uninstall with the shared executor, the tool executor on threads that outlive a closed sheet,
// the privileged helper's client, and the desktop's file manager.
#pragma once

#include <CleanupKit/Uninstall/SoftwareService.hpp>

#include "Views/Software/SoftwarePageModel.hpp"

namespace corvane::UninstallSheetServices {

// `service` and `reveal` must outlive every sheet.
[[nodiscard]] SoftwarePageModel::SheetServices live(SoftwareService& service,
                                                    std::function<void(const std::string&)> reveal);

}  // namespace corvane::UninstallSheetServices
