// One running application per user: the first launch listens on a local socket in the user's
// runtime folder; a later launch finds it there, asks it to bring its main window back, handing it
// the launch's activation token, and ends.
// Only processes of the same user are listened to, and only a listener of the same user is asked
// (peer credentials); a socket left behind by a process that died is replaced.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

namespace corvane {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    // This process is the running instance and listens.
    primary,
    // Another instance runs and was asked to bring its main window back.
    secondary,
    // Neither reached another instance nor could listen; the process runs on its own.
    alone,
  };

  // The request a later launch sends: the command, then a space and its activation token when it
  // has one, then a line end.
  static constexpr const char* reopenCommand = "reopen";
  // Longer lines are cut off unanswered; a token too long to accept still fits.
  static constexpr qsizetype maximumRequestLength = 1024;

  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SingleInstance)
  ~SingleInstance() override;

  // "$XDG_RUNTIME_DIR/corvane.socket" when that folder is absolute and private to the user (a
  // real folder, the user's own, mode 0700); otherwise the same name in a folder of the user's
  // own (mode 0700) in the temporary folder; empty when neither is private.
  [[nodiscard]] static QString defaultSocketPath();

  // Asks a running instance to bring its window back, handing it `activationToken` when not
  // empty, or becomes the running instance. A socket that refuses connections is replaced; any
  // other failure to reach it, or a listener of another user, leaves it alone and is told nothing.
  [[nodiscard]] Role claim(const QByteArray& activationToken = {});

  [[nodiscard]] const QString& socketPath() const { return socketPath_; }

  // Lets go of the socket, so a program started now becomes the running instance itself.
  void stopListening();

 Q_SIGNALS:
  // Another launch of the same user asked for the main window. `activationToken`: the one it sent
  // when acceptable (see WindowActivation::acceptedToken), else empty.
  void reopenRequested(const QByteArray& activationToken);

 private:
  void accept();

  QString socketPath_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace corvane
