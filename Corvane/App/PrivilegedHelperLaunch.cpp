/*
 * Connects the helper client to its dialog presenter and to the uninstall engine.
 */
#include "App/PrivilegedHelperLaunch.hpp"

#include <CleanupKit/Uninstall/UninstallPrivilegedTrash.hpp>
#include <PlatformKit/MainQueue.hpp>

namespace corvane::PrivilegedHelperLaunch {

void installClient(const std::shared_ptr<UninstallHelperClient>& client,
                   HelperDialogPresenter& presenter) {
  // The presenter is set before the engine receives the client, so the engine's first question
  // already has somewhere to go.
  client->setPresenter(presenter.presenter(), MainQueue::shared());
  UninstallPrivilegedTrash::installClient(client);
}

std::function<void()> synchronizationHook(UninstallHelperClient& client) {
  return [&client] { client.startSynchronization(); };
}

}  // namespace corvane::PrivilegedHelperLaunch
