/*
 * Speaks the client's side of the helper protocol over a Unix stream socket, one encoded call and
 * one reply frame at a time. The greeting comes first: it opens and stores the socket, without
 * which authorizing and moving fail at once. Authorizing yields a grant that the caller hands back
 * with the same request to move. The calls share one descriptor and one invalidated flag, which is
 * never cleared, so an ended session cannot be greeted again.
 */
#include <cerrno>
#include <optional>
#include <variant>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <PlatformKit/SystemLog.hpp>
#include <PlatformKit/UUID.hpp>
#include <UninstallHelperClient/HelperSession.hpp>
#include <UninstallHelperIPC/UninstallHelperFrame.hpp>
#include <UninstallHelperIPC/UninstallHelperMessage.hpp>

namespace corvane {
namespace {

using Kind = HelperSession::HandshakeError::Kind;
using Fault = UninstallHelperWireError::Fault;
namespace Message = UninstallHelperMessage;

constexpr std::string_view category = "uninstall-helper-connection";
constexpr std::string_view resultUnknown = "uninstall_system_result_unknown";

HelperSession::HandshakeError mismatch(std::string_view code) {
  return {Kind::protocolMismatch, std::string(code), 0, false};
}

// Root's, and nobody but root may change it.
bool isRootsAlone(const struct stat& status) {
  // 022 is the write bit of the group and of others: mode 0755 gives 0 and passes, 0775 gives 020
  // and fails.
  return status.st_uid == 0 && (status.st_mode & 022) == 0;
}

bool isTransient(const UninstallHelperWireError& error) {
  if (error.fault == Fault::closed || error.fault == Fault::truncated) {
    return true;
  }
  return error.fault == Fault::ioFailed &&
         (error.errorNumber == ECONNRESET || error.errorNumber == EPIPE);
}

void logFailure(std::string_view stage, const UninstallHelperWireError& error) {
  SystemLog::write(SystemLog::Level::error, category,
                   "connection failure stage=" + std::string(stage) +
                       " domain=socket code=" + std::to_string(error.errorNumber.value_or(0)));
}

// Sends `call` and reads one reply frame within `timeout`.
Expected<std::string, UninstallHelperWireError> exchange(int socket, const Message::Call& call,
                                                         std::chrono::milliseconds timeout) {
  // One deadline covers both directions: with the 8000 ms of a greeting, a write that takes 3000
  // ms leaves 5000 ms for the reply.
  const UninstallHelperFrame::Deadline deadline = std::chrono::steady_clock::now() + timeout;
  auto body = Message::encode(call);
  if (!body) {
    return Unexpected(body.error());
  }
  if (auto sent = UninstallHelperFrame::write(socket, *body, deadline); !sent) {
    return Unexpected(sent.error());
  }
  return UninstallHelperFrame::read(socket, deadline);
}

}  // namespace

HelperSession::HelperSession(UninstallHelperEndpoint endpoint, std::string socketPath,
                             Timeouts timeouts)
    : endpoint_(std::move(endpoint)), socketPath_(std::move(socketPath)), timeouts_(timeouts) {}

void HelperSession::invalidate() {
  // The exchange lets the first call through and turns later ones into no-ops. Shutting down
  // rather than closing wakes a thread blocked on the socket while the descriptor stays reserved,
  // so its number cannot be reused under that thread.
  if (!invalidated_.exchange(true) && socket_) {
    ::shutdown(socket_.get(), SHUT_RDWR);
  }
}

Expected<void, HelperSession::HandshakeError> HelperSession::connect() {
  const std::size_t slash = socketPath_.rfind('/');
  // "/run/a/b.sock" gives "/run/a", and "/b.sock" gives "/" rather than an empty string. A path
  // without a slash stands for its own folder and then fails the directory test below.
  const std::string folder = slash == 0 ? "/" : socketPath_.substr(0, slash);
  struct stat status {};
  if (::lstat(socketPath_.c_str(), &status) != 0) {
    const int error = errno;
    return Unexpected(HandshakeError{Kind::connectionFailure, {}, error, error == ENOENT});
  }
  struct stat folderStatus {};
  if (!S_ISSOCK(status.st_mode) || status.st_uid != 0 ||
      ::lstat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode) ||
      !isRootsAlone(folderStatus)) {
    return Unexpected(mismatch(UninstallHelperFailure::signatureInvalid));
  }
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!socket || socketPath_.size() >= sizeof address.sun_path) {
    return Unexpected(HandshakeError{Kind::connectionFailure, {}, errno, false});
  }
  // copy adds no terminator; the zeroed address and the byte kept free supply it. On Linux
  // sun_path holds 108 bytes, so 107 is the longest path that gets here.
  socketPath_.copy(address.sun_path, sizeof address.sun_path - 1);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    return Unexpected(HandshakeError{
        Kind::connectionFailure, {}, error, error == ECONNREFUSED || error == ENOENT});
  }
  ucred peer{};
  socklen_t length = sizeof peer;
  // The file checks above concern the path; this asks the kernel who is at the other end. The
  // socket moves into socket_ afterwards, so a refused peer leaves the session unconnected.
  if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != 0) {
    return Unexpected(mismatch(UninstallHelperFailure::signatureInvalid));
  }
  socket_ = std::move(socket);
  // An invalidation that came before the socket was stored had nothing to shut down, so it is made
  // good here.
  if (invalidated_) {
    ::shutdown(socket_.get(), SHUT_RDWR);
  }
  return {};
}

Expected<void, HelperSession::HandshakeError> HelperSession::hello() {
  if (invalidated_) {
    return Unexpected(HandshakeError{});
  }
  if (!socket_) {
    if (auto connected = connect(); !connected) {
      return connected;
    }
  }
  const std::string challenge = UUID().uuidString();
  auto body = exchange(socket_.get(), Message::HelloCall{challenge}, timeouts_.hello);
  // Tested before the reply, since an invalidation shuts the socket down and would otherwise be
  // reported as a transient connection failure.
  if (invalidated_) {
    return Unexpected(HandshakeError{});
  }
  if (!body) {
    logFailure("uninstall_helper_unavailable", body.error());
    if (body.error().fault == Fault::timedOut) {
      return Unexpected(HandshakeError{Kind::timedOut, {}, 0, false});
    }
    if (body.error().fault == Fault::ioFailed || isTransient(body.error())) {
      return Unexpected(HandshakeError{Kind::connectionFailure,
                                       {},
                                       body.error().errorNumber.value_or(0),
                                       isTransient(body.error())});
    }
    return Unexpected(mismatch(UninstallHelperFailure::signatureInvalid));
  }
  const auto reply = Message::decodeHelloReply(*body);
  // The older identity is recognized just to name the failure. The challenge must match here too,
  // so a reply that does not echo it cannot ask for an update.
  if (reply && reply->challenge == challenge && reply->identity == endpoint_.serviceName + ":v1") {
    return Unexpected(mismatch("uninstall_helper_update_required"));
  }
  if (reply && reply->challenge == challenge && reply->identity == endpoint_.helloIdentity()) {
    return {};
  }
  return Unexpected(mismatch(UninstallHelperFailure::signatureInvalid));
}

HelperClientExpected<HelperSession::Bytes> HelperSession::authorize(const std::string& request,
                                                                    const std::stop_token& stop) {
  if (invalidated_ || !socket_) {
    return helperFailure(UninstallHelperFailure::unavailable);
  }
  // Hanging up is how the helper learns to close the prompt.
  const std::stop_callback hangUp(stop, [this] { invalidate(); });
  auto body = exchange(socket_.get(), Message::AuthorizeCall{Bytes(request.begin(), request.end())},
                       timeouts_.authorize);
  // Comes before the reply: the hang-up makes the exchange fail, and that is a cancellation, not
  // an unavailable helper. A grant that arrived just before the stop is discarded as well.
  if (stop.stop_requested()) {
    return helperCancellation();
  }
  if (!body) {
    logFailure("uninstall_helper_authorization", body.error());
    return helperFailure(UninstallHelperFailure::unavailable);
  }
  auto reply = Message::decodeAuthorizeReply(*body);
  if (reply && reply->code) {
    return helperFailure(*reply->code);
  }
  if (!reply || !reply->grant || reply->grant->size() != 32) {
    return helperFailure(UninstallHelperFailure::authorizationInvalid);
  }
  return std::move(*reply->grant);
}

HelperClientExpected<UninstallResult> HelperSession::move(const std::string& request,
                                                          const Bytes& grant) {
  if (invalidated_ || !socket_) {
    return helperFailure(resultUnknown);
  }
  auto body =
      exchange(socket_.get(), Message::MoveCall{Bytes(request.begin(), request.end()), grant},
               timeouts_.move);
  // The call may have reached the helper before the exchange failed, so whether the application
  // was moved is unknown; the caller must not read this as nothing having happened.
  if (!body) {
    logFailure(resultUnknown, body.error());
    return helperFailure(resultUnknown);
  }
  const auto reply = Message::decodeMoveReply(*body);
  if (reply && reply->code) {
    return helperFailure(*reply->code);
  }
  // The size is checked before the JSON is parsed: 32768 bytes pass, 32769 do not.
  if (!reply || !reply->result || reply->result->size() > maximumResultBytes) {
    return helperFailure(resultUnknown);
  }
  std::optional<UninstallResult> result = UninstallResult::decodeJson(std::string_view(
      reinterpret_cast<const char*>(reply->result->data()), reply->result->size()));
  if (!result) {
    return helperFailure(resultUnknown);
  }
  return std::move(*result);
}

}  // namespace corvane
