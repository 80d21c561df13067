/*
 * Plays the client's peer from one background thread. The thread accepts a connection and stays
 * with it until it ends: it reads a frame, decodes the call, records it and sends whatever the
 * answer function returns. A second client meanwhile waits in the listen queue. The records are
 * shared with the test's thread under a mutex, and an atomic flag ends both loops.
 */
#include "FakeHelperServer.hpp"

#include <chrono>
#include <poll.h>
#include <variant>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <UninstallHelperIPC/UninstallHelperFrame.hpp>

namespace corvane::testing {
namespace {

namespace Message = UninstallHelperMessage;
using namespace std::chrono_literals;

// A call that is neither hello nor authorize counts as "move", so a new kind of call needs its own
// case here.
std::string operationOf(const Message::Call& call) {
  if (std::holds_alternative<Message::HelloCall>(call)) {
    return "hello";
  }
  return std::holds_alternative<Message::AuthorizeCall>(call) ? "authorize" : "move";
}

}  // namespace

// The folder's 0755 and the socket's 0666 let a client running as another user reach the socket
// and connect, which needs write permission on it.
FakeHelperServer::FakeHelperServer(Answer answer)
    : socketPath_(folder_ / "helper.sock"), answer_(std::move(answer)) {
  ::chmod(folder_.path().c_str(), 0755);
  listening_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most one byte less than the field holds leaves the zeroed array's last byte as the
  // terminator.
  socketPath_.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(listening_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
  ::chmod(socketPath_.c_str(), 0666);
  // Listening starts before the thread does, so a client can connect as soon as the constructor
  // returns and waits in the queue until accepted.
  EXPECT_EQ(::listen(listening_.get(), 8), 0);
  thread_ = std::thread([this] {
    while (!stopping_) {
      pollfd entry{listening_.get(), POLLIN, 0};
      // The 20 ms limit is what lets the loop notice `stopping_` when no client comes.
      if (::poll(&entry, 1, 20) <= 0) {
        continue;
      }
      const UniqueFd connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (connection) {
        serve(connection.get());
      }
    }
  });
}

FakeHelperServer::~FakeHelperServer() {
  // The flag must be set before the join, or the thread would keep polling and the join would not
  // return.
  stopping_ = true;
  thread_.join();
}

void FakeHelperServer::serve(int connection) {
  while (!stopping_) {
    // A frame is read whole once it begins, so a slow sender never splits it.
    pollfd entry{connection, POLLIN, 0};
    // A hang-up also wakes the poll; the read below then yields no body and the connection ends.
    if (::poll(&entry, 1, 20) <= 0) {
      continue;
    }
    auto body = UninstallHelperFrame::read(connection, std::chrono::steady_clock::now() + 5s);
    if (!body) {
      return;
    }
    const auto call = Message::decodeCall(*body);
    if (!call) {
      return;
    }
    {
      // The call is recorded before it is answered, so a client that has its reply finds the call
      // in received(). The lock ends before `answer_` runs, so an answer may itself call
      // received() without deadlock.
      const std::lock_guard lock(mutex_);
      received_.push_back(operationOf(*call));
      if (const auto* move = std::get_if<Message::MoveCall>(&*call)) {
        lastRequest_ =
            UninstallRequest::decodeJson(std::string(move->request.begin(), move->request.end()));
      } else if (const auto* authorize = std::get_if<Message::AuthorizeCall>(&*call)) {
        lastAuthorizedRequest_ = UninstallRequest::decodeJson(
            std::string(authorize->request.begin(), authorize->request.end()));
      }
    }
    const std::optional<std::string> reply = answer_(*call);
    if (!reply) {
      return;
    }
    // Going back to the poll keeps the connection open without a reply, until the client hangs up
    // or the server stops.
    if (*reply == silence) {
      continue;
    }
    if (!UninstallHelperFrame::write(connection, *reply, std::chrono::steady_clock::now() + 5s)) {
      return;
    }
  }
}

std::vector<std::string> FakeHelperServer::received() const {
  const std::lock_guard lock(mutex_);
  return received_;
}

std::optional<UninstallRequest> FakeHelperServer::lastRequest() const {
  const std::lock_guard lock(mutex_);
  return lastRequest_;
}

std::optional<UninstallRequest> FakeHelperServer::lastAuthorizedRequest() const {
  const std::lock_guard lock(mutex_);
  return lastAuthorizedRequest_;
}

std::string FakeHelperServer::helloReply(const std::string& challenge,
                                         const std::string& identity) {
  return *Message::encode(Message::HelloReply{challenge, identity});
}

std::string FakeHelperServer::grantReply() {
  // The grant is the same for each authorization, and the move branch of helper() does not compare
  // it with what the client sends.
  return *Message::encode(Message::AuthorizeReply{Message::Bytes(32, 7), std::nullopt});
}

// Result and code are independent, so a test can also build a reply with both or with neither.
std::string FakeHelperServer::moveReply(std::optional<std::string> result,
                                        std::optional<std::string> code) {
  Message::MoveReply reply;
  if (result) {
    reply.result = Message::Bytes(result->begin(), result->end());
  }
  reply.code = std::move(code);
  return *Message::encode(reply);
}

FakeHelperServer::Answer FakeHelperServer::helper(const UninstallHelperEndpoint& endpoint,
                                                  UninstallResult result) {
  // Endpoint and result are captured by value, so the answer can outlive the arguments it was made
  // from.
  return [endpoint, result](const Message::Call& call) -> std::optional<std::string> {
    if (const auto* hello = std::get_if<Message::HelloCall>(&call)) {
      return helloReply(hello->challenge, endpoint.helloIdentity());
    }
    if (std::holds_alternative<Message::AuthorizeCall>(call)) {
      return grantReply();
    }
    const auto& move = std::get<Message::MoveCall>(call);
    const auto request =
        UninstallRequest::decodeJson(std::string(move.request.begin(), move.request.end()));
    if (!request) {
      return moveReply(std::nullopt, "uninstall_helper_request_invalid");
    }
    // Each move fills in its own copy, so one request's id and path do not carry over into the
    // next answer.
    UninstallResult answered = result;
    answered.requestID = request->requestID;
    answered.sourcePath = request->sourcePath;
    return moveReply(answered.encodeJson(), std::nullopt);
  };
}

}  // namespace corvane::testing
