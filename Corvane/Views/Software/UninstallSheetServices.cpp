/*
 * Builds the two sets of callbacks through which the uninstall sheets act, one for applications
 * and one for command-line tools. Application work goes to the caller's service, held by
 * reference. Tool removals go through one executor and one task set that every call shares. The
 * residual search and the removal plan return their results directly, while the uninstall calls
 * hand theirs to the completion they are given.
 */
#include "Views/Software/UninstallSheetServices.hpp"

#include <QDesktopServices>
#include <QUrl>
#include <chrono>
#include <thread>
#include <unistd.h>

#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::UninstallSheetServices {

SoftwarePageModel::SheetServices live(SoftwareService& service,
                                      std::function<void(const std::string&)> reveal) {
  const PlatformContext& context = PlatformContext::shared();
  UninstallSheetModel::Services app{
      .residuals =
          [&service](const InstalledApp& app, const std::function<bool()>& isCancelled) {
            return service.residuals(app, isCancelled);
          },
      .uninstall =
          [&service](const InstalledApp& app, const std::vector<ResidualItem>& items, bool force,
                     std::function<void(CleanupResult)> completion) {
            service.uninstall(app, items, force, UninstallExecutor::shared(),
                              std::move(completion));
          },
      .reveal = reveal,
      .openFolder =
          [](const std::string& folder) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
          },
      .plan =
          [removal = ManagedAppRemoval::live(context)](const InstalledApp& app,
                                                       const std::function<bool()>& isCancelled) {
            // The plan's simulation runs a moment; a closed sheet stops waiting for it.
            std::stop_source stop;
            // Declared after `stop`, so it is destroyed first: its destructor requests a stop and
            // joins, and the thread never touches a dead `stop`. `isCancelled` is called on this
            // thread, not on the one that asked for the plan.
            std::jthread watch([&stop, isCancelled](std::stop_token done) {
              while (!done.stop_requested() && !stop.stop_requested()) {
                if (isCancelled()) {
                  stop.request_stop();
                }
                // Bounds both delays: a cancellation is noticed about 100 ms late at most, and a
                // finished plan may wait as long for the join before it is returned.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
            });
            return removal->plan(app, stop.get_token());
          },
      .uninstallManaged =
          [&service, removal = ManagedAppRemoval::live(context)](
              const InstalledApp& app, const std::vector<ResidualItem>& items,
              const RemovalPlan& plan, bool force, std::function<void(CleanupResult)> completion) {
            service.uninstall(app, items, plan, removal, force, UninstallExecutor::shared(),
                              std::move(completion));
          },
      .applicationsFolder = context.systemPath("/Applications") + "/",
      .optFolder = context.systemPath("/opt") + "/",
      .trashFolder = context.userTrashFolder(),
      .realUid = ::getuid,
      .helper = UninstallHelperAccess::live(),
  };
  CliUninstallSheetModel::Services cli{
      .run =
          [](const CliTool& tool, const CliUninstallOptions& options,
             std::function<void(CliUninstallResult)> done) {
            // Built on the first run and then reused. It is constructed before `runs`, so at
            // process exit it is destroyed after `runs`, whose tasks use it.
            static const CliUninstallExecutor executor(CliUninstallExecutor::Configuration::live(
                CliToolEnvironment::forContext(PlatformContext::shared())));
            // Runs on past a closed sheet; stopped only when the process ends.
            static BackgroundTasks runs;
            // `tool` and `options` are captured by copy, because the references end with this call
            // while the task goes on.
            runs.start([tool, options, done = std::move(done)](const std::stop_token&) {
              // Called inside the background task, so a receiver tied to the interface thread has
              // to switch over itself.
              done(executor.uninstall(tool, options));
            });
          },
      .reveal = std::move(reveal),
  };
  // `reveal` was copied into `app` before the tool services took it by move; the order matters, as
  // a moved-from function must not be copied.
  return {.app = std::move(app), .cli = std::move(cli)};
}

}  // namespace corvane::UninstallSheetServices
