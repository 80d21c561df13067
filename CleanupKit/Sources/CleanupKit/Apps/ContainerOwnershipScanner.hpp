// Gives every sandbox container and group container of a home folder an ownership verdict, from
// the container manager's metadata and attribute, the original location of the owning
// application, the installed applications and the application locator. Only a container whose
// owner is proven gone is a `verifiedOrphan`; whatever cannot be read or proven leads away from
// it. Synchronous and stateless; callers run it off the main thread.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/AppLocator.hpp>
#include <CleanupKit/Apps/ContainerOwnership.hpp>
#include <CleanupKit/Apps/InstalledApp.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::ContainerOwnershipScanner {

using CancellationCheck = std::function<bool()>;

// The texts that close every verdict's evidence.
namespace Verdict {
inline constexpr std::string_view linked = "路径是符号链接或解析后越界";
inline constexpr std::string_view systemOrOwn = "系统或 Corvane 容器";
inline constexpr std::string_view conflicting = "归属 metadata 冲突";
inline constexpr std::string_view unverifiable = "缺少可验证的归属 metadata";
inline constexpr std::string_view sharedGroup = "Group Container 可能被多个 App 共享";
inline constexpr std::string_view nameOnly = "仅目录名推断，不能删除";
inline constexpr std::string_view ownerPresent = "归属应用或其主程序仍存在";
inline constexpr std::string_view ownerGone = "原应用位置已不存在，未找到已安装的归属应用";
inline constexpr std::string_view locationUnverifiable = "缺少可核验的原应用位置，不能判为卸载残留";
}  // namespace Verdict

// One verdict for every folder (links followed) in home/Library/Containers, then in
// home/Library/Group Containers, each folder in name order; files are skipped and a folder that
// cannot be listed gives nothing. `isCancelled` is asked before each entry; once it answers true
// the verdicts so far are returned.
[[nodiscard]] std::vector<ContainerOwnership> scan(std::string_view home,
                                                   const std::vector<InstalledApp>& installed,
                                                   const CancellationCheck& isCancelled,
                                                   const PlatformContext& context);

// The verdict on one container folder, read afresh. `isGroupContainer` is true for folders under
// the group containers folder. The context gives the standard application places, the user's
// Trash and the application roots the locator searches.
[[nodiscard]] ContainerOwnership inspect(std::string_view path, bool isGroupContainer,
                                         const std::vector<InstalledApp>& installed,
                                         const PlatformContext& context);

// The same with a locator that several inspections share.
[[nodiscard]] ContainerOwnership inspect(std::string_view path, bool isGroupContainer,
                                         const std::vector<InstalledApp>& installed,
                                         AppLocator& locator, const PlatformContext& context);

}  // namespace corvane::ContainerOwnershipScanner
