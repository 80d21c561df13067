/*
 * Accepts connections on one thread and serves each on a thread of its own. The accept loop sleeps
 * in poll on the listening socket and an event descriptor, which is written when the idle schedule
 * changes or a stop is asked for. An accepted socket passes the session limits, then its thread
 * verifies the peer, looks up the caller and answers calls until the peer, an error or the
 * session's lifetime ends it. Finished threads are joined by the loop, and the rest before it
 * returns.
 */
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <system_error>
#include <unistd.h>

#include <sys/eventfd.h>
#include <sys/socket.h>

#include <UninstallHelperDaemon/DaemonListener.hpp>
#include <UninstallHelperDaemon/DaemonSession.hpp>
#include <UninstallHelperIPC/UninstallHelperFrame.hpp>
#include <UninstallHelperIPC/UninstallHelperMessage.hpp>

namespace corvane {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr Clock::Duration longestWait = std::chrono::seconds(1);

// The peer shut its end: a client that gave up waiting.
bool peerHungUp(int socket) {
  // A zero timeout only samples the state. POLLRDHUP has to be requested, while POLLHUP and
  // POLLERR are reported unasked.
  pollfd entry{socket, POLLRDHUP, 0};
  return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

template <typename Reply>
bool sendReply(int socket, const Reply& reply) {
  // A reply that cannot be encoded counts as a failed send, just like a write that misses its time
  // limit.
  const auto body = UninstallHelperMessage::encode(reply);
  return body && UninstallHelperFrame::write(socket, *body,
                                             SteadyClock::now() + DaemonListener::replyWriteLimit);
}

}  // namespace

DaemonListener::DaemonListener(UniqueFd listeningSocket, DaemonConfiguration configuration)
    : listeningSocket_(std::move(listeningSocket)),
      wakeEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      configuration_(std::move(configuration)),
      lifecycle_(configuration_.clock, configuration_.startupExecutable, [this] { wake(); }) {}

// The threads use this object's members, so all of them must have ended before it goes away.
DaemonListener::~DaemonListener() {
  stop();
  joinFinishedConnections(true);
}

void DaemonListener::wake() {
  const std::uint64_t one = 1;
  // The result can be ignored: a non-blocking write fails on a full counter, but then the
  // descriptor is already readable and poll wakes anyway.
  [[maybe_unused]] const ssize_t written = ::write(wakeEvent_.get(), &one, sizeof one);
}

void DaemonListener::stop() {
  // Set before the wake, so the loop finds the flag when poll returns.
  stopping_ = true;
  wake();
  shutDownConnections();
}

void DaemonListener::shutDownConnections() {
  // Shutting down instead of closing ends blocked reads and writes but keeps the descriptor
  // numbers reserved while threads still use them.
  const std::lock_guard lock(connectionsMutex_);
  for (const auto& connection : connections_) {
    ::shutdown(connection->socket.get(), SHUT_RDWR);
  }
}

// Returns true only for an idle exit; a stop or a failed poll gives false.
bool DaemonListener::run() {
  lifecycle_.startMonitoring();
  bool idleExit = false;
  while (!stopping_) {
    if (lifecycle_.beginExitIfDue()) {
      idleExit = true;
      break;
    }
    joinFinishedConnections(false);
    // Looks at the clock at least once a second, so the exit follows the clock it is timed on
    // even when that clock is not the one poll sleeps on.
    Clock::Duration wait = longestWait;
    if (const auto deadline = lifecycle_.exitDeadline()) {
      // A deadline 30 seconds away still waits 1 second, and one already past waits 0.
      wait = std::clamp(*deadline - configuration_.clock->monotonicNow(), Clock::Duration::zero(),
                        longestWait);
    }
    // Rounded up, so the loop does not wake just before the deadline and spin.
    const int timeout =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    pollfd entries[] = {{listeningSocket_.get(), POLLIN, 0}, {wakeEvent_.get(), POLLIN, 0}};
    if (::poll(entries, 2, timeout) < 0 && errno != EINTR) {
      break;
    }
    // One read resets the counter, so any number of wakes since the last round costs a single
    // pass.
    if ((entries[1].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t read = ::read(wakeEvent_.get(), &count, sizeof count);
    }
    if ((entries[0].revents & POLLIN) != 0 && !lifecycle_.isExiting()) {
      if (UniqueFd socket(::accept4(listeningSocket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
          socket) {
        admit(std::move(socket));
      }
    }
  }
  // Catches a connection admitted after the stopping call had already gone through the list;
  // without this the join below could wait for its whole session.
  if (stopping_) {
    shutDownConnections();
  }
  joinFinishedConnections(true);
  return idleExit;
}

// Owns the socket, so every early return closes the connection. The user id comes from the
// kernel's peer credentials, not from anything the client sends.
void DaemonListener::admit(UniqueFd socket) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials) {
    return;
  }
  const DaemonSessionLimits& limits = configuration_.sessionLimits;
  const std::lock_guard lock(connectionsMutex_);
  std::size_t open = 0;
  std::size_t ofUser = 0;
  for (const auto& connection : connections_) {
    // Sessions that ended but are not joined yet take no place. With the default limits, a user
    // with 3 open sessions is refused a fourth even if the total is below 8.
    if (!connection->finished) {
      ++open;
      ofUser += connection->uid == credentials.uid ? 1 : 0;
    }
  }
  if (open >= limits.total || ofUser >= limits.perUser) {
    return;
  }
  auto connection = std::make_unique<Connection>();
  // The thread keeps this reference; it stays valid because moving the pointer into the list does
  // not move the object.
  Connection& entry = *connection;
  entry.socket = std::move(socket);
  entry.uid = credentials.uid;
  try {
    entry.thread = std::thread([this, &entry] {
      serve(entry.socket.get());
      // The peer learns at once that the conversation is over; the descriptor itself is closed
      // when the thread is joined.
      ::shutdown(entry.socket.get(), SHUT_RDWR);
      // Set last, since from here on the loop may join the thread and destroy the connection.
      entry.finished = true;
    });
  } catch (const std::system_error&) {
    return;  // out of threads: this connection is closed, the others go on
  }
  connections_.push_back(std::move(connection));
}

void DaemonListener::serve(int descriptor) {
  const std::shared_ptr<const Clock>& clock = configuration_.clock;
  const Clock::Instant sessionEnd = clock->monotonicNow() + configuration_.sessionLimits.lifetime;
  const auto timeLeft = [&] { return sessionEnd - clock->monotonicNow(); };
  // The peer and its user are checked before the connection is counted, so a refused program does
  // not postpone the idle exit.
  const auto peer = UninstallHelperPeer::verify(descriptor, configuration_.clientExecutable,
                                                configuration_.procRoot);
  if (!peer) {
    return;
  }
  const auto caller = UninstallHelperCaller::from(peer->uid, configuration_.userLookup);
  // Counting comes last in the condition: a return here means nothing was counted, and past it the
  // count must be given back at the end.
  if (!caller || !lifecycle_.connectionOpened()) {
    return;
  }
  DaemonSession session({configuration_, lifecycle_, moves_}, *peer, *caller);
  bool open = true;
  while (open && timeLeft() > Clock::Duration::zero()) {
    // Waits for the call limit or the remaining lifetime, whichever is shorter, so a silent client
    // cannot outlast its session.
    const auto wait = std::min<Clock::Duration>(callWaitLimit, timeLeft());
    const auto body = UninstallHelperFrame::read(
        descriptor, SteadyClock::now() + std::chrono::ceil<std::chrono::milliseconds>(
                                             std::max(wait, Clock::Duration::zero())));
    if (timeLeft() <= Clock::Duration::zero()) {
      break;  // a call that came too late is not answered
    }
    const auto call = body ? UninstallHelperMessage::decodeCall(*body)
                           : UninstallHelperMessage::WireExpected<UninstallHelperMessage::Call>(
                                 Unexpected(body.error()));
    // A closed connection, a timeout and a malformed call all end the session without a reply.
    if (!call) {
      break;
    }
    // A failed send clears the flag that keeps the loop going.
    const auto send = [&](const auto& reply) { open = sendReply(descriptor, reply); };
    std::visit(
        [&](const auto& message) {
          using Message = std::decay_t<decltype(message)>;
          if constexpr (std::is_same_v<Message, UninstallHelperMessage::HelloCall>) {
            send(session.hello(message));
          } else if constexpr (std::is_same_v<Message, UninstallHelperMessage::AuthorizeCall>) {
            // Authorization gets a check for a vanished client or an expired session, so that it
            // need not go on for nobody.
            session.authorize(
                message,
                [&] { return peerHungUp(descriptor) || timeLeft() <= Clock::Duration::zero(); },
                send);
          } else {
            session.move(message, send);
          }
        },
        *call);
  }
  // Gives back the count taken above; if this was the last work, the idle exit is scheduled and
  // the loop woken.
  lifecycle_.connectionClosed();
}

// Entries are moved out under the lock and joined after it is released, so a stop from another
// thread is not held up by a slow join. With `all` set, unfinished sessions are waited for too.
void DaemonListener::joinFinishedConnections(bool all) {
  std::list<std::unique_ptr<Connection>> done;
  {
    const std::lock_guard lock(connectionsMutex_);
    for (auto entry = connections_.begin(); entry != connections_.end();) {
      if (all || (*entry)->finished) {
        done.push_back(std::move(*entry));
        entry = connections_.erase(entry);
      } else {
        ++entry;
      }
    }
  }
  // The sockets close when the local list is destroyed, after their threads have ended.
  for (const auto& connection : done) {
    connection->thread.join();
  }
}

}  // namespace corvane
