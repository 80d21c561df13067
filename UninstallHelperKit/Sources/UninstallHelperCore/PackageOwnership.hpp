// Whether a Debian package owns a folder, which the helper must know itself before it moves one
// out of the unpackaged applications folder: dpkg's file lists (<database>/info/*.list), read as
// root through descriptors without following links. What the application said counts for
// nothing here.
#pragma once

#include <string_view>

#include <UninstallHelperCore/FileOperations.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>

namespace corvane::PackageOwnership {

// Passes when no file list of the dpkg database at `database` names `path` or a path below it;
// a list that does is "helper_package_owned". A database, info folder or list that cannot be
// read, a missing one included, is "helper_package_database_unavailable" with its errno: without
// dpkg's word nobody can tell. With `rootOwned` every folder down to the info folder must be
// root's and writable by nobody else.
[[nodiscard]] CoreStatus requireUnowned(std::string_view database, std::string_view path,
                                        FileOperations::Ancestors ancestors);

// Whether the text of one file list (a path per line) names `path` or a path below it.
[[nodiscard]] bool listNames(std::string_view list, std::string_view path);

}  // namespace corvane::PackageOwnership
