/*
 * Runs one nl80211 request at a time over a generic netlink socket. A query builds a message,
 * points its libnl callbacks at one Exchange on the stack, sends it, then receives until a
 * callback marks that exchange finished. The reply callback gathers attribute bytes, while the
 * others only record how the exchange ended.
 */
#include <linux/nl80211.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>
#include <netlink/netlink.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <MonitorKit/Network/Detail/Nl80211Socket.hpp>

namespace corvane::Detail::Nl80211 {
namespace {

struct Exchange {
  std::vector<std::vector<std::uint8_t>> replies;
  bool finished = false;
  bool failed = false;
};

// Copies the attributes, because the message buffer belongs to libnl and does not outlive the
// callback. A reply without attributes adds nothing, and NL_SKIP lets the messages after it be
// processed.
int collectReply(nl_msg* message, void* argument) {
  auto& exchange = *static_cast<Exchange*>(argument);
  auto* header = static_cast<genlmsghdr*>(nlmsg_data(nlmsg_hdr(message)));
  const auto* attributes = reinterpret_cast<const std::uint8_t*>(genlmsg_attrdata(header, 0));
  const int length = genlmsg_attrlen(header, 0);
  if (length > 0) {
    exchange.replies.emplace_back(attributes, attributes + length);
  }
  return NL_SKIP;
}

// Serves two endings: a dump closes with a done message, a single request with an acknowledgement.
int finish(nl_msg*, void* argument) {
  static_cast<Exchange*>(argument)->finished = true;
  return NL_STOP;
}

// Sets finished as well, since no done message or acknowledgement follows an error.
int fail(sockaddr_nl*, nlmsgerr*, void* argument) {
  auto& exchange = *static_cast<Exchange*>(argument);
  exchange.failed = true;
  exchange.finished = true;
  return NL_STOP;
}

struct MessageFree {
  void operator()(nl_msg* message) const { nlmsg_free(message); }
};
struct CallbackFree {
  void operator()(nl_cb* callbacks) const { nl_cb_put(callbacks); }
};

}  // namespace

std::unique_ptr<Socket> Socket::open() {
  nl_sock* socket = nl_socket_alloc();
  if (socket == nullptr) {
    return nullptr;
  }
  if (genl_connect(socket) != 0) {
    nl_socket_free(socket);
    return nullptr;
  }
  // A reply that never comes must not hold up the sampler's queue.
  const timeval timeout{.tv_sec = 1, .tv_usec = 0};
  ::setsockopt(nl_socket_get_fd(socket), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  // Resolving the family is itself an exchange with the kernel, so it comes after the receive
  // timeout is set.
  const int family = genl_ctrl_resolve(socket, "nl80211");
  if (family < 0) {
    nl_socket_free(socket);
    return nullptr;
  }
  return std::make_unique<Socket>(socket, family);
}

Socket::~Socket() {
  nl_socket_free(socket_);
}

std::optional<std::vector<std::vector<std::uint8_t>>> Socket::query(std::uint8_t command,
                                                                    std::uint32_t ifindex,
                                                                    bool dump) {
  std::unique_ptr<nl_msg, MessageFree> message(nlmsg_alloc());
  std::unique_ptr<nl_cb, CallbackFree> callbacks(nl_cb_alloc(NL_CB_DEFAULT));
  if (!message || !callbacks ||
      genlmsg_put(message.get(), NL_AUTO_PORT, NL_AUTO_SEQ, family_, 0, dump ? NLM_F_DUMP : 0,
                  command, 0) == nullptr ||
      nla_put_u32(message.get(), NL80211_ATTR_IFINDEX, ifindex) != 0) {
    return std::nullopt;
  }
  Exchange exchange;
  nl_cb_set(callbacks.get(), NL_CB_VALID, NL_CB_CUSTOM, collectReply, &exchange);
  nl_cb_set(callbacks.get(), NL_CB_FINISH, NL_CB_CUSTOM, finish, &exchange);
  nl_cb_set(callbacks.get(), NL_CB_ACK, NL_CB_CUSTOM, finish, &exchange);
  nl_cb_err(callbacks.get(), NL_CB_CUSTOM, fail, &exchange);
  if (nl_send_auto(socket_, message.get()) < 0) {
    return std::nullopt;
  }
  // A dump can span several receives, hence the loop. A timeout makes the receive negative, and
  // the replies gathered so far are then discarded.
  while (!exchange.finished) {
    if (nl_recvmsgs(socket_, callbacks.get()) < 0) {
      return std::nullopt;
    }
  }
  if (exchange.failed) {
    return std::nullopt;
  }
  return std::move(exchange.replies);
}

}  // namespace corvane::Detail::Nl80211
