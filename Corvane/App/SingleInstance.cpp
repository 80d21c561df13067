#include "App/SingleInstance.hpp"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <optional>
#include <unistd.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include "Services/DesktopIntegration/WindowActivation.hpp"

namespace corvane {
namespace {

constexpr int connectTimeoutMilliseconds = 3000;
constexpr int replyTimeoutMilliseconds = 30'000;

// Both ends of a connection ask this: the listener of a launch it serves, a launch of the
// listener it reached.
bool peerIsSameUser(const QLocalSocket& socket) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  const auto descriptor = static_cast<int>(socket.socketDescriptor());
  return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
         credentials.uid == ::getuid();
}

// A folder that only this user can enter: no link, a folder, the user's own and without rights
// for its group or others. Anyone who can write there could put a listener of their own in place.
bool isPrivateFolder(const QByteArray& path) {
  struct stat status {};
  return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

// The token of a reopen request line (empty when it brings none or one not acceptable); nothing
// when the line is no reopen request.
std::optional<QByteArray> reopenToken(QByteArrayView line) {
  const QByteArrayView command(SingleInstance::reopenCommand);
  if (!line.startsWith(command) || !line.endsWith('\n')) {
    return std::nullopt;
  }
  const QByteArrayView rest = line.sliced(command.size()).chopped(1);
  if (rest.isEmpty()) {
    return QByteArray{};
  }
  if (!rest.startsWith(' ')) {
    return std::nullopt;
  }
  return WindowActivation::acceptedToken(rest.sliced(1));
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
  stopListening();
}

void SingleInstance::stopListening() {
  if (server_) {
    server_->close();
    server_.reset();
  }
}

QString SingleInstance::defaultSocketPath() {
  const QString name = QStringLiteral("corvane.socket");
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (QDir::isAbsolutePath(runtime) && isPrivateFolder(QFile::encodeName(runtime))) {
    return runtime + QLatin1Char('/') + name;
  }
  const QString folder = QDir::tempPath() + QStringLiteral("/corvane-") +
                         QString::number(static_cast<qulonglong>(::getuid()));
  const QByteArray encoded = QFile::encodeName(folder);
  ::mkdir(encoded.constData(), 0700);
  if (!isPrivateFolder(encoded)) {
    return {};
  }
  return folder + QLatin1Char('/') + name;
}

SingleInstance::Role SingleInstance::claim(const QByteArray& activationToken) {
  if (socketPath_.isEmpty()) {
    return Role::alone;
  }
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (socket.waitForConnected(connectTimeoutMilliseconds)) {
    // A listener of another user is not ours to ask, nor to replace.
    if (!peerIsSameUser(socket)) {
      return Role::alone;
    }
    // An instance runs; it may still be starting, so its answer is waited for patiently, and
    // without one the request stands all the same.
    QByteArray request(reopenCommand);
    if (!activationToken.isEmpty()) {
      request += ' ' + activationToken;
    }
    socket.write(request + '\n');
    socket.waitForBytesWritten(replyTimeoutMilliseconds);
    socket.waitForReadyRead(replyTimeoutMilliseconds);
    return Role::secondary;
  }
  const QLocalSocket::LocalSocketError error = socket.error();
  if (error != QLocalSocket::ConnectionRefusedError && error != QLocalSocket::ServerNotFoundError) {
    return Role::alone;
  }
  // Nobody listens: whatever lies at the path is left over from a process that ended.
  QLocalServer::removeServer(socketPath_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath_)) {
    server_.reset();
    return Role::alone;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
  return Role::primary;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(*socket)) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maximumRequestLength) {
          socket->abort();
        }
        return;
      }
      const QByteArray line = socket->readLine(maximumRequestLength + 1);
      if (!line.endsWith('\n')) {
        socket->abort();
        return;
      }
      if (const std::optional<QByteArray> token = reopenToken(line)) {
        socket->write("ok\n");
        socket->flush();
        Q_EMIT reopenRequested(*token);
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace corvane
