// What the helper moved into a user's Trash, handed to that user, since a root-owned folder the
// user cannot empty is a Trash that never empties: every folder of the tree becomes the user's,
// readable, writable and searchable by them, without set-id or sticky bits, and every file with
// no other name becomes theirs too, without set-id bits. Files with further names, links and
// whatever another mount holds inside the tree stay as they are; the user removes them from the
// folders that are now theirs. Walked through descriptors, children before their folder, so no
// folder is the user's to change while the helper still works in it.
#pragma once

#include <string_view>

#include <PlatformKit/FreedesktopTrash.hpp>
#include <UninstallHelperCore/DirectoryHandle.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>
#include <UninstallHelperCore/UninstallFileIdentity.hpp>

namespace corvane::Detail {

// Hands the folder `name` in `trash` to `owner`. It must still be the folder `expected`
// ("helper_commit_destination_changed"); a step that fails, or a tree deeper than the helper
// walks, is "helper_handover_failed" with its errno, leaving what was not reached yet as it was.
[[nodiscard]] CoreStatus handOverTree(const DirectoryHandle& trash, std::string_view name,
                                      const UninstallFileIdentity& expected, FileOwner owner);

}  // namespace corvane::Detail
