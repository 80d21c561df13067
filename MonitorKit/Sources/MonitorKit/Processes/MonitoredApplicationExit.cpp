/*
 * Carries out a quit request in three stages: open the process, check it against the inspector,
 * then signal it through the descriptor opened at the start. The identity check runs on both sides
 * of the application checks, so the answer can tell a process that was replaced from one that may
 * not be asked to quit. No state is kept between calls.
 */
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include <MonitorKit/Processes/MonitoredApplicationExit.hpp>
#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Processes/SessionCriticalProcesses.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/ProcessDescriptor.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::MonitoredApplicationExit {
namespace {

Result terminate(const UniqueFd& process) {
  // A failed open is not reported at once. The checks in request still run, so a process that has
  // ended is answered as identityChanged, and this branch is reached only when the identity held
  // without a descriptor.
  if (!process) {
    return Result::rejected;
  }
  const int error = ProcessDescriptor::signal(process, SIGTERM);
  if (error == 0) {
    return Result::requested;
  }
  return error == ESRCH ? Result::identityChanged : Result::rejected;
}

// Checks 2 to 9: whether the process is an application that may be asked to quit.
bool mayQuit(const MonitoredProcessIdentity& identity, const ProcessInspector& inspector) {
  if (identity.pid < 2 || identity.pid == ::getpid() ||
      SessionCriticalProcesses::contains(identity.executable)) {
    return false;
  }
  const std::optional<RunningApplication> application = inspector.runningApplication(identity.pid);
  if (!application ||
      application->activationPolicy != RunningApplication::ActivationPolicy::regular ||
      !application->bundleIdentifier || application->bundleIdentifier->empty()) {
    return false;
  }
  const std::string& bundleIdentifier = *application->bundleIdentifier;
  if (identity.bundleID != bundleIdentifier || isProtectedBundleIdentifier(bundleIdentifier)) {
    return false;
  }
  // Both sides must agree on having a bundle. An absent appPath compares unequal to any path, so
  // it fails here as a different path does.
  if (application->bundlePath
          ? identity.appPath != FileSystem::resolvingSymlinks(*application->bundlePath)
          : identity.appPath.has_value()) {
    return false;
  }
  return application->executablePath &&
         FileSystem::resolvingSymlinks(*application->executablePath) == identity.executable;
}

}  // namespace

bool isProtectedBundleIdentifier(std::string_view bundleIdentifier) {
  const std::string_view product = PlatformContext::bundleIdentifier;
  return bundleIdentifier.starts_with("com.apple.") ||
         bundleIdentifier.starts_with("com.corvane.") || bundleIdentifier == product ||
         (bundleIdentifier.starts_with(product) && bundleIdentifier.size() > product.size() &&
          bundleIdentifier[product.size()] == '.');
}

Result request(const MonitoredProcessIdentity& identity, const ProcessInspector& inspector) {
  // Pinned before any check: whatever the checks confirm, the signal can only reach this
  // process, never a successor under the same pid.
  const UniqueFd process = ProcessDescriptor::open(identity.pid);
  if (!identity.isCurrent(inspector)) {
    return Result::identityChanged;
  }
  if (!mayQuit(identity, inspector)) {
    return Result::unavailable;
  }
  // mayQuit looks the application up by pid alone, so its answer could describe a successor. This
  // second check ties it to the run that was asked for.
  if (!identity.isCurrent(inspector)) {
    return Result::identityChanged;
  }
  return terminate(process);
}

}  // namespace corvane::MonitoredApplicationExit
