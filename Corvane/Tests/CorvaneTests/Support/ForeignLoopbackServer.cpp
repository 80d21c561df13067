/*
 * Runs the fake server as a child process under another account. start() forks, the child drops
 * root and becomes the server program, and the parent polls the port until a connection succeeds.
 * Parent and child share one file in the object's folder: its path reaches the child through the
 * environment, and requests() reads it back. The returned object owns the process and ends it when
 * destroyed.
 */
#include "ForeignLoopbackServer.hpp"

#include <csignal>
#include <fstream>
#include <grp.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane::testing {
namespace {

bool answersConnections(const std::string& host, int port) {
  const UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  return socket &&
         ::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

std::unique_ptr<ForeignLoopbackServer> ForeignLoopbackServer::start(const std::string& host,
                                                                    int port) {
  if (::geteuid() != 0) {
    return nullptr;
  }
  std::unique_ptr<ForeignLoopbackServer> server(new ForeignLoopbackServer());
  const std::string log = server->folder_ / "requests";
  const std::string hostVariable = "OLLAMA_HOST=" + host + ":" + std::to_string(port);
  const std::string logVariable = "FAKE_OLLAMA_LOG=" + log;
  server->pid_ = ::fork();
  if (server->pid_ == 0) {
    const gid_t group = UnprivilegedChild::gid;
    // The groups change before the user, because a process that has given up uid 0 may no longer
    // change them. Setting the real, effective and saved ids together leaves no way back to root.
    if (::setgroups(1, &group) != 0 || ::setresgid(group, group, group) != 0 ||
        ::setresuid(UnprivilegedChild::uid, UnprivilegedChild::uid, UnprivilegedChild::uid) != 0) {
      ::_exit(126);
    }
    const char* arguments[] = {CORVANE_FAKE_OLLAMA, "serve", nullptr};
    const char* environment[] = {hostVariable.c_str(), logVariable.c_str(), "PATH=/usr/bin:/bin",
                                 nullptr};
    ::execve(CORVANE_FAKE_OLLAMA, const_cast<char* const*>(arguments),
             const_cast<char* const*>(environment));
    ::_exit(127);
  }
  // On a timeout the child already exists; returning destroys `server`, whose destructor kills and
  // reaps it.
  if (server->pid_ < 0 || !eventually([&] { return answersConnections(host, port); })) {
    return nullptr;
  }
  return server;
}

ForeignLoopbackServer::~ForeignLoopbackServer() {
  // The guard matters: kill() with -1 would signal every process this one may signal, and with 0
  // its own process group.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::vector<std::string> ForeignLoopbackServer::requests() const {
  std::ifstream file(folder_ / "requests");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace corvane::testing
