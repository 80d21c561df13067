/*
 * Runs a DaemonListener on a temporary Unix socket and speaks the client's side of its protocol.
 * The harness constructor already binds and listens, so a client can connect before the listener
 * runs, and its connection waits in the queue. `configuration` may be changed until `start`, which
 * hands it and the listening socket to the listener on a thread of its own. The variant in a child
 * process forks first and is steered through two pipes, one to stop it and one for its report.
 */
#include "DaemonHarness.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <PlatformKit/ProcFs.hpp>
#include <UninstallHelperIPC/UninstallHelperFrame.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed, so leaving the last byte alone keeps the path terminated.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

// Computed anew for each frame sent or received, so a call and its reply have 60 seconds each.
UninstallHelperFrame::Deadline callDeadline() {
  return std::chrono::steady_clock::now() + 60s;
}

}  // namespace

SharedClock::SharedClock() {
  // A shared anonymous mapping stays the same memory after a fork, so a step made in a client
  // child also moves the daemon's clock. With a private one each process would have its own time.
  void* memory = ::mmap(nullptr, sizeof(std::atomic<std::int64_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(memory, MAP_FAILED);
  nanoseconds_ = new (memory) std::atomic<std::int64_t>(1'000'000'000'000);
}

SharedClock::~SharedClock() {
  ::munmap(nanoseconds_, sizeof(std::atomic<std::int64_t>));
}

// The counter starts at 1'000 seconds, so the first wall time is 1'700'000'000 + 1'000 =
// 1'700'001'000 seconds.
Clock::WallTime SharedClock::now() const {
  return WallTime(std::chrono::seconds(1'700'000'000)) +
         std::chrono::duration_cast<WallTime::duration>(monotonicNow());
}

Clock::Instant SharedClock::monotonicNow() const {
  return Instant(nanoseconds_->load());
}

Clock::Instant SharedClock::continuousNow() const {
  return monotonicNow();
}

// The addition is atomic, so steps from several processes at once are not lost.
void SharedClock::advance(Duration step) const {
  nanoseconds_->fetch_add(step.count());
}

// `socketPath_` is built from `folder_`, so `folder_` must stay declared before it.
DaemonHarness::DaemonHarness(const MoveFixture& fixture)
    : socketPath_(folder_ / "helper.sock"),
      clock_(std::make_shared<SharedClock>()),
      polkit_(UninstallHelperTrust::endpoint(false)) {
  ::chmod(folder_.path().c_str(), 0755);
  listening_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_un address = addressOf(socketPath_);
  EXPECT_EQ(::bind(listening_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
  // Connecting to a Unix socket needs write permission on its file, which the umask may have
  // trimmed at bind. Together with the folder's mode 0755 this lets the unprivileged user in.
  EXPECT_EQ(::chmod(socketPath_.c_str(), 0666), 0);
  EXPECT_EQ(::listen(listening_.get(), 16), 0);

  const std::string home = fixture.home();
  // The client program is this process's own executable, so forked children that still run it
  // match.
  configuration = DaemonConfiguration{
      .endpoint = UninstallHelperTrust::endpoint(false),
      .clientExecutable = ProcFs::executablePath("/proc", ::getpid()).value_or(""),
      .procRoot = "/proc",
      .userLookup = [home](std::uint32_t uid) -> std::optional<UninstallHelperCaller::UserRecord> {
        if (uid != MoveFixture::user) {
          return std::nullopt;
        }
        return UninstallHelperCaller::UserRecord{uid, home};
      },
      .authorizationTools = polkit_.tools(),
      .contextFactory =
          [context = fixture.context()](std::uint32_t uid, std::string_view caller,
                                        std::string_view) mutable {
            // The captured context is the factory's own copy: each call replaces the user and home
            // and keeps the rest from the fixture.
            context.userUID = uid;
            context.homeDirectory = std::string(caller);
            return CoreExpected<TrustedUninstallContext>(context);
          },
      .moveHooks = {},
      .clock = clock_,
      .startupExecutable = std::nullopt,
  };
}

// The thread must be joined before the members go, since destroying a joinable std::thread ends
// the program.
DaemonHarness::~DaemonHarness() {
  if (child_ > 0) {
    [[maybe_unused]] const std::string ended = stopChildProcess();
  }
  stop();
}

std::string DaemonHarness::moveUnpackagedFolders(const MoveFixture& fixture) {
  const std::string opt = fixture.root().makeFolder("opt");
  fixture.root().writeFile("dpkg/status", "");
  fixture.root().makeFolder("dpkg/info");
  // Replaces the whole factory, so this has to come before the listener is started with
  // `configuration`.
  configuration.contextFactory = [context = fixture.context(), opt, dpkg = fixture.root() / "dpkg"](
                                     std::uint32_t uid, std::string_view caller,
                                     std::string_view) mutable {
    context.userUID = uid;
    context.homeDirectory = std::string(caller);
    context.unpackagedApplicationsDirectory = opt;
    context.packageDatabaseDirectory = dpkg;
    return CoreExpected<TrustedUninstallContext>(context);
  };
  return opt;
}

void DaemonHarness::start() {
  // The listening socket is moved away, so a harness can be started only once.
  listener_ = std::make_unique<DaemonListener>(std::move(listening_), configuration);
  // `run` occupies this thread until the listener ends; its result is what waitForIdleExit polls.
  runner_ = std::thread([this] { idleExit_ = listener_->run(); });
}

void DaemonHarness::startInChildProcess(const std::function<std::string()>& setUp) {
  int stopPipe[2];
  int reportPipe[2];
  ASSERT_EQ(::pipe2(stopPipe, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(reportPipe, O_CLOEXEC), 0);
  // The fork comes before any listener thread exists, as only the forking thread lives on in the
  // child. Each side then closes the pipe ends it does not use: if the child kept the writing end
  // of the stop pipe, its read would never see the end of the file.
  child_ = ::fork();
  if (child_ == 0) {
    ::close(stopPipe[1]);
    ::close(reportPipe[0]);
    // Runs in the child before `start`, so changes it makes to `configuration` reach the listener
    // there and do not show in the parent.
    const std::string failure = setUp();
    if (failure.empty()) {
      start();
      char byte = 0;
      // Nothing is ever written to this pipe; the read returns 0 once the parent closes its end,
      // or when the parent dies.
      while (::read(stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
      }
      stop();
    }
    // An empty text writes nothing and exits with 0, a failed set-up exits with 3. _exit skips the
    // destructors and exit handlers copied from the parent.
    [[maybe_unused]] const ssize_t written = ::write(reportPipe[1], failure.data(), failure.size());
    ::_exit(failure.empty() ? 0 : 3);
  }
  ::close(stopPipe[0]);
  ::close(reportPipe[1]);
  stopChild_.reset(stopPipe[1]);
  childReport_.reset(reportPipe[0]);
  // Only now, after the child has inherited it, may the parent drop the socket.
  listening_.reset();
}

std::string DaemonHarness::stopChildProcess() {
  // Closing the pipe is the stop signal. The report is then read to its end before waiting, so the
  // child cannot block on a full pipe while this process waits for it.
  stopChild_.reset();
  std::string report;
  char buffer[256];
  for (ssize_t count = 0; (count = ::read(childReport_.get(), buffer, sizeof buffer)) != 0;) {
    if (count < 0 && errno != EINTR) {
      break;
    }
    // An interrupted read gives -1, which counts as 0 bytes here, and the loop reads again.
    report.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  }
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  // Keeps the destructor from stopping and waiting for the same child again.
  child_ = -1;
  if (WIFSIGNALED(status)) {
    return "the helper's process was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string()
                                                       : "the helper's process failed: " + report;
}

bool DaemonHarness::waitForIdleExit(std::chrono::milliseconds limit) const {
  // The limit runs on the real steady clock, not on the shared one that tests move.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!idleExit_ && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
  }
  return idleExit_;
}

void DaemonHarness::stop() {
  if (listener_) {
    listener_->stop();
  }
  // After the join the thread is no longer joinable, so a second call, such as the destructor's,
  // does not join again.
  if (runner_.joinable()) {
    runner_.join();
  }
}

std::optional<HelperConnection> HelperConnection::open(const std::string& socketPath) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_un address = addressOf(socketPath);
  if (!socket ||
      ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::nullopt;
  }
  return HelperConnection(std::move(socket));
}

// False both when the call cannot be encoded and when the frame cannot be written.
bool HelperConnection::send(const UninstallHelperMessage::Call& call) {
  const auto body = UninstallHelperMessage::encode(call);
  return body && UninstallHelperFrame::write(socket_.get(), *body, callDeadline());
}

std::optional<std::string> HelperConnection::receive() {
  auto body = UninstallHelperFrame::read(socket_.get(), callDeadline());
  if (!body) {
    return std::nullopt;
  }
  return std::move(*body);
}

std::optional<UninstallHelperMessage::HelloReply> HelperConnection::hello(
    const std::string& challenge) {
  if (!send(UninstallHelperMessage::HelloCall{challenge})) {
    return std::nullopt;
  }
  const auto body = receive();
  if (!body) {
    return std::nullopt;
  }
  auto reply = UninstallHelperMessage::decodeHelloReply(*body);
  return reply ? std::optional(*reply) : std::nullopt;
}

std::optional<UninstallHelperMessage::AuthorizeReply> HelperConnection::authorize(
    const UninstallHelperMessage::Bytes& request) {
  if (!sendAuthorize(request)) {
    return std::nullopt;
  }
  return readAuthorizeReply();
}

bool HelperConnection::sendAuthorize(const UninstallHelperMessage::Bytes& request) {
  return send(UninstallHelperMessage::AuthorizeCall{request});
}

// Nothing here ties a reply to its call: the next frame is decoded as the expected kind, so
// replies must be read in the order the calls were sent.
std::optional<UninstallHelperMessage::AuthorizeReply> HelperConnection::readAuthorizeReply() {
  const auto body = receive();
  if (!body) {
    return std::nullopt;
  }
  auto reply = UninstallHelperMessage::decodeAuthorizeReply(*body);
  return reply ? std::optional(*reply) : std::nullopt;
}

bool HelperConnection::sendMove(const UninstallHelperMessage::Bytes& request,
                                const UninstallHelperMessage::Bytes& grant) {
  return send(UninstallHelperMessage::MoveCall{request, grant});
}

std::optional<UninstallHelperMessage::MoveReply> HelperConnection::readMoveReply() {
  const auto body = receive();
  if (!body) {
    return std::nullopt;
  }
  auto reply = UninstallHelperMessage::decodeMoveReply(*body);
  return reply ? std::optional(*reply) : std::nullopt;
}

std::optional<UninstallHelperMessage::MoveReply> HelperConnection::move(
    const UninstallHelperMessage::Bytes& request, const UninstallHelperMessage::Bytes& grant) {
  if (!sendMove(request, grant)) {
    return std::nullopt;
  }
  return readMoveReply();
}

UninstallHelperMessage::Bytes requestBytes(const UninstallRequest& request) {
  // A request that cannot be encoded becomes empty bytes and not an error.
  const std::string json = request.encodeJson().value_or("");
  return UninstallHelperMessage::Bytes(json.begin(), json.end());
}

}  // namespace corvane::testing
