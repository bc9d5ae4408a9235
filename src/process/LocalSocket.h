#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace ostrune {

// A stream socket between processes of this user, named by a path in the file system (a Unix
// domain socket), on Qt Core alone: what a start of the program hands the instance that runs
// needs no more, and Qt Network would be loaded with the program for it. A connection brings one
// request and takes one answer.
class LocalSocketServer : public QObject {
  Q_OBJECT

 public:
  // What a request's bytes so far make: not whole yet, whole (answer is sent and the connection
  // ended), or nothing the server takes (the connection is ended without an answer).
  enum class Request { Partial, Whole, Refused };
  // Looks at the bytes a connection has sent so far; sets answer for a whole request.
  using Reader = std::function<Request(const QByteArray& received, QByteArray& answer)>;

  // requestTimeoutMs: how long a connection may take to send its request before it is ended.
  LocalSocketServer(Reader reader, int requestTimeoutMs, QObject* parent = nullptr);
  ~LocalSocketServer() override;

  // Listens at path, open to this user alone: the socket is made in a folder of its own and
  // moved to path, which it replaces, and a connection from another user is ended at once. False
  // when that cannot be done (errorString() says why).
  bool listen(const QString& path);
  void close();
  QString errorString() const { return error_; }

  // Sends request to the server listening at path and waits for its answer, at most timeoutMs
  // in all, trying again while nothing listens there yet; answerSize bytes end the wait (the
  // server may also end the connection). Returns an empty text when the answer came (in
  // answer), else why not; connected tells whether a server was reached at all. Blocks the
  // calling thread, which need have no event loop.
  static QString exchange(const QString& path, const QByteArray& request, qsizetype answerSize,
                          int timeoutMs, QByteArray& answer, bool& connected);

 signals:
  // A whole request was taken and answered; its bytes.
  void requestTaken(const QByteArray& request);

 private:
  struct Connection;
  void accept();
  void readFrom(int fd);
  void drop(int fd);

  Reader reader_;
  int requestTimeoutMs_;
  int fd_ = -1;
  QString path_;
  QString error_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace ostrune
