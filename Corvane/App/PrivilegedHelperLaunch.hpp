// How the application wires in the privileged helper's client: the uninstall engine's privileged
// route goes through it, its questions are shown by the presenter, and the launch brings an
// enabled registration up to date without waiting for it.
#pragma once

#include <functional>
#include <memory>

#include <UninstallHelperClient/UninstallHelperClient.hpp>

#include "App/HelperDialogPresenter.hpp"

namespace corvane::PrivilegedHelperLaunch {

// Makes `client` the uninstall engine's helper client, asking its questions with `presenter` on
// the main queue. `presenter` must outlive the client's use.
void installClient(const std::shared_ptr<UninstallHelperClient>& client,
                   HelperDialogPresenter& presenter);

// The delegate's launch hook: starts one synchronisation of `client`'s registration on a thread
// of its own and returns.
[[nodiscard]] std::function<void()> synchronizationHook(UninstallHelperClient& client);

}  // namespace corvane::PrivilegedHelperLaunch
