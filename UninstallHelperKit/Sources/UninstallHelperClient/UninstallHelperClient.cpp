/*
 * Runs the application's side of an uninstall through the helper and switches the helper's
 * registration on and off. A move, an enable or a disable first claims the client, which lets one
 * of them run at a time and turns the others away as busy; a synchronization is skipped while one
 * of them runs. A move then checks the source, prepares the trash, opens a greeted session, gets
 * the administrator's grant and sends the request. The mutex guards the flags, the counter, the
 * confirmation callback and the starter threads, and is not held during the slow work.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>

#include <PlatformKit/FreedesktopTrash.hpp>
#include <PlatformKit/SystemLog.hpp>
#include <PlatformKit/UserDatabase.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <UninstallHelperClient/HeldSource.hpp>
#include <UninstallHelperClient/SystemdHelperService.hpp>
#include <UninstallHelperClient/UninstallHelperClient.hpp>
#include <UninstallHelperClient/VerifiedSessionPolicy.hpp>
#include <UninstallHelperIPC/ProcessCommandRunner.hpp>
#include <UninstallHelperIPC/UninstallHelperLimits.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

namespace corvane {
namespace {

// Runs `action` when the scope ends, whichever way it ends.
template <typename Action>
class AtExit {
 public:
  explicit AtExit(Action action) : action_(std::move(action)) {}
  // Several guards in one scope run in reverse order of construction; move() relies on it to wipe
  // the grant, end the session, close the source and then release the claim.
  ~AtExit() { action_(); }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;

 private:
  Action action_;
};

// A bundle directly in the applications folder, or a folder directly in the unpackaged one that
// is not hidden; the helper checks again what it may move.
bool isInScope(const std::string& path, const UninstallHelperClient::Settings& settings) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return false;
  }
  // With "/Applications" as the folder, "/Applications/Foo.app" passes and
  // "/Applications/Sub/Foo.app" does not, since its folder part is "/Applications/Sub".
  const std::string folder = path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  if (folder == settings.applicationsFolder) {
    return name.ends_with(".app");
  }
  // An empty setting has to be ruled out first: "/tool" has an empty folder part and would match
  // it.
  return !settings.unpackagedApplicationsFolder.empty() &&
         folder == settings.unpackagedApplicationsFolder && !name.empty() && !name.starts_with('.');
}

std::string ownInstallationRoot() {
  char resolved[PATH_MAX];
  if (::realpath("/proc/self/exe", resolved) == nullptr) {
    return "/";
  }
  return UninstallHelperTrust::installationRoot(resolved);
}

}  // namespace

// registration_ is built from settings_, since the parameter has been moved from, so settings_
// must stay declared before it. The confirm function captures this and asks whichever callback is
// set at that moment.
UninstallHelperClient::UninstallHelperClient(Settings settings)
    : settings_(std::move(settings)),
      registration_(HelperRegistration::Settings{
          .installationRoot = settings_.installationRoot,
          .service =
              [systemctl = settings_.systemctlPath](const std::string& serviceName) {
                return SystemdHelperService::service(systemctl, serviceName);
              },
          .confirm = [this](const HelperApprovalDialogs::Texts& texts) { return confirm(texts); },
          .defaults = settings_.defaults,
          .validateHelper = settings_.validateHelper,
          .retryDelaysMs = settings_.retryDelaysMs,
      }) {}

// The threads are joined when the local list is destroyed, after the lock is gone. Joining under
// the lock would deadlock, because a starter needs mutex_ to begin and to finish its
// synchronization.
UninstallHelperClient::~UninstallHelperClient() {
  std::list<std::jthread> starters;
  {
    const std::lock_guard lock(mutex_);
    starters.swap(starters_);
  }
}

UninstallHelperClient& UninstallHelperClient::shared() {
  return *sharedPointer();
}

std::shared_ptr<UninstallHelperClient> UninstallHelperClient::sharedPointer() {
  static const std::shared_ptr<UninstallHelperClient> client = [] {
    const UninstallHelperEndpoint endpoint =
        UninstallHelperTrust::current(UninstallHelperTrust::Role::client);
    return std::make_shared<UninstallHelperClient>(Settings{
        .installationRoot = ownInstallationRoot(),
        .applicationsFolder = "/Applications",
        .unpackagedApplicationsFolder = "/opt",
        .socketPath = endpoint.socketPath(),
        .systemctlPath = "/usr/bin/systemctl",
        .authorizationTools = {.runner = processCommandRunner()},
        .defaults = &UserDefaults::standard(),
        .userHome = []() -> std::optional<std::string> {
          const auto entry = currentUserEntry();
          if (!entry || entry->home.empty()) {
            return std::nullopt;
          }
          return entry->home;
        },
        .validateHelper = UninstallHelperTrust::validateBundledHelper,
    });
  }();
  return client;
}

void UninstallHelperClient::setPresenter(HelperApprovalDialogs::Presenter presenter,
                                         MainQueue& queue) {
  setConfirm(HelperApprovalDialogs::onMainQueue(std::move(presenter), queue));
}

void UninstallHelperClient::setConfirm(HelperApprovalDialogs::Confirm confirm) {
  const std::lock_guard lock(mutex_);
  confirm_ = std::move(confirm);
}

// The callback is copied under the lock and called without it, so a question left open does not
// block other users of mutex_. Without a callback the answer is no.
bool UninstallHelperClient::confirm(const HelperApprovalDialogs::Texts& texts) const {
  HelperApprovalDialogs::Confirm ask;
  {
    const std::lock_guard lock(mutex_);
    ask = confirm_;
  }
  return ask ? ask(texts) : false;
}

bool UninstallHelperClient::claim() {
  std::unique_lock lock(mutex_);
  const std::uint64_t started = synchronizations_;
  changed_.wait(lock, [&] { return !synchronizing_ || synchronizations_ != started; });
  // Read after the wait, which gives up the mutex and so lets another caller claim first.
  if (busy_) {
    return false;
  }
  busy_ = true;
  return true;
}

// Notifies nobody, because no wait depends on busy_: a second operation is refused and a
// synchronization is skipped.
void UninstallHelperClient::release() {
  const std::lock_guard lock(mutex_);
  busy_ = false;
}

void UninstallHelperClient::synchronizeRegistrationIfNeeded() {
  {
    std::unique_lock lock(mutex_);
    if (synchronizing_) {
      // A caller that meets a run under way waits for its end and starts none of its own. Waiting
      // on the counter, not the flag, works even if a new run begins before it wakes: it read 4,
      // finds 5 and returns.
      const std::uint64_t started = synchronizations_;
      changed_.wait(lock, [&] { return synchronizations_ != started; });
      return;
    }
    if (busy_) {
      return;
    }
    synchronizing_ = true;
  }
  registration_.synchronizeEnabledRegistrationIfNeeded(
      UninstallHelperTrust::current(UninstallHelperTrust::Role::client));
  {
    const std::lock_guard lock(mutex_);
    synchronizing_ = false;
    ++synchronizations_;
  }
  changed_.notify_all();
}

void UninstallHelperClient::startSynchronization() {
  const std::lock_guard lock(mutex_);
  starters_.emplace_back([this] { synchronizeRegistrationIfNeeded(); });
}

HelperRegistration::State UninstallHelperClient::state() const {
  return registration_.state(UninstallHelperTrust::current(UninstallHelperTrust::Role::client));
}

HelperClientExpected<std::unique_ptr<HelperSession>> UninstallHelperClient::openVerifiedSession(
    const UninstallHelperEndpoint& endpoint, const std::stop_token& stop) const {
  using Session = std::unique_ptr<HelperSession>;
  const VerifiedSessionPolicy::Steps<Session> steps{
      .prepare = [&] { return registration_.prepare(endpoint, stop); },
      .openAndGreet = [&]() -> Expected<Session, VerifiedSessionPolicy::AttemptError> {
        auto session = std::make_unique<HelperSession>(endpoint, settings_.socketPath,
                                                       settings_.sessionTimeouts);
        // A session that failed its greeting is ended here and not reused; the error goes to the
        // policy, and another attempt builds a new session.
        if (auto greeted = session->hello(); !greeted) {
          session->invalidate();
          return Unexpected(VerifiedSessionPolicy::AttemptError(greeted.error()));
        }
        return session;
      },
      .reinstall =
          [&] {
            SystemLog::write(SystemLog::Level::error, "uninstall-helper-client",
                             "hello handshake failed on enabled service; cycling systemd "
                             "registration once");
            return registration_.reinstallRegistration(endpoint, stop);
          },
      .sleepMilliseconds =
          [&](std::uint64_t milliseconds) {
            return HelperRegistrationCore::waitMilliseconds(milliseconds, stop);
          },
  };
  return VerifiedSessionPolicy::establish(steps, stop);
}

HelperClientExpected<void> UninstallHelperClient::prepareTrash() const {
  const std::optional<std::string> home = settings_.userHome ? settings_.userHome() : std::nullopt;
  if (!home) {
    return helperFailure(UninstallHelperFailure::unavailable);
  }
  UniqueFd folder(::open(home->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    return Unexpected(HelperClientError(PlatformError::posix(errno)));
  }
  // The folders are opened step by step, each relative to the descriptor before it: home, .local,
  // share, Trash. The descriptor then stays at Trash, so files and info are made side by side in
  // it.
  for (const std::string_view name : {".local", "share", "Trash"}) {
    Result<UniqueFd> next = FreedesktopTrash::openOrCreateFolder(folder.get(), name);
    if (!next) {
      return Unexpected(HelperClientError(next.error()));
    }
    folder = std::move(*next);
  }
  for (const std::string_view name : {"files", "info"}) {
    if (Result<UniqueFd> made = FreedesktopTrash::openOrCreateFolder(folder.get(), name); !made) {
      return Unexpected(HelperClientError(made.error()));
    }
  }
  return {};
}

Expected<UninstallResult, UninstallHelperClient::Error> UninstallHelperClient::move(
    const UninstallRequest& request, const std::stop_token& stop) {
  if (!claim()) {
    return helperFailure(busyCode);
  }
  // The guard comes after a successful claim; a refused call must not clear the flag of the
  // operation that holds it.
  const AtExit clearBusy([this] { release(); });
  const UninstallHelperEndpoint endpoint =
      UninstallHelperTrust::current(UninstallHelperTrust::Role::client);
  if (!isInScope(request.sourcePath, settings_)) {
    return helperFailure(scopeRejectedCode);
  }
  HelperClientExpected<HeldSource> held = HeldSource::open(request);
  if (!held) {
    return Unexpected(held.error());
  }
  const AtExit closeSource([&held] { held->close(); });
  if (auto trash = prepareTrash(); !trash) {
    return Unexpected(trash.error());
  }
  HelperClientExpected<std::unique_ptr<HelperSession>> session =
      openVerifiedSession(endpoint, stop);
  if (!session) {
    return Unexpected(session.error());
  }
  const AtExit invalidate([&session] { (*session)->invalidate(); });
  if (auto defined = UninstallHelperAuthorization::requireExpectedDefinition(
          endpoint, settings_.authorizationTools);
      !defined) {
    return Unexpected(HelperClientError(defined.error()));
  }
  // The administrator approves this very request, which names the application.
  const std::optional<std::string> json = request.encodeJson();
  if (!json) {
    return helperFailure(UninstallHelperFailure::requestInvalid);
  }
  if (json->size() > UninstallHelperLimits::maximumRequestBytes) {
    return helperFailure(scopeRejectedCode);
  }
  // The same string goes to authorize() and later to move(); encoding the request again could send
  // bytes other than the approved ones.
  HelperClientExpected<HelperSession::Bytes> grant = (*session)->authorize(*json, stop);
  if (!grant) {
    return Unexpected(grant.error());
  }
  // The grant is dropped first on the way out.
  const AtExit dropGrant([&grant] { std::fill(grant->begin(), grant->end(), 0); });
  // The last point where a stop cancels: the move below takes no stop token and runs to its reply,
  // a failure or its time-out.
  if (stop.stop_requested()) {
    return helperCancellation();
  }
  // The prompt may stay open for minutes, up to 305 seconds by default, and the source can change
  // meanwhile, so it is validated after the approval.
  if (auto valid = held->validate(request); !valid) {
    return Unexpected(valid.error());
  }
  HelperClientExpected<UninstallResult> result = (*session)->move(*json, *grant);
  if (!result) {
    return Unexpected(result.error());
  }
  // An answer about another request says nothing about this one, and the move has already been
  // sent, so the result is unknown, not failed.
  if (result->sourcePath != request.sourcePath || result->requestID != request.requestID) {
    return helperFailure(resultUnknownCode);
  }
  return std::move(*result);
}

// Opening a session already prepares the registration and greets the helper, so a session that
// opens is the proof needed and is ended at once.
HelperClientExpected<void> UninstallHelperClient::enable(const std::stop_token& stop) {
  if (!claim()) {
    return helperFailure(busyCode);
  }
  const AtExit clearBusy([this] { release(); });
  HelperClientExpected<std::unique_ptr<HelperSession>> session =
      openVerifiedSession(UninstallHelperTrust::current(UninstallHelperTrust::Role::client), stop);
  if (!session) {
    return Unexpected(session.error());
  }
  (*session)->invalidate();
  return {};
}

// Takes the claim so that the helper is not unregistered under a move that is still running.
HelperClientExpected<void> UninstallHelperClient::disable() {
  if (!claim()) {
    return helperFailure(busyCode);
  }
  const AtExit clearBusy([this] { release(); });
  return registration_.unregister(
      UninstallHelperTrust::current(UninstallHelperTrust::Role::client));
}

}  // namespace corvane
