#include "process/LocalSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cstring>

#ifndef Q_OS_WIN
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace ostrune {

struct LocalSocketServer::Connection {
  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QTimer> timeout;
  QByteArray received;
  ~Connection() {
    notifier.reset();
#ifndef Q_OS_WIN
    if (fd >= 0) {
      ::close(fd);
    }
#endif
  }
};

LocalSocketServer::LocalSocketServer(Reader reader, int requestTimeoutMs, QObject* parent)
    : QObject(parent), reader_(std::move(reader)), requestTimeoutMs_(requestTimeoutMs) {}

LocalSocketServer::~LocalSocketServer() {
  close();
}

#ifdef Q_OS_WIN

bool LocalSocketServer::listen(const QString& /*path*/) {
  error_ = QStringLiteral("local sockets are not available on this system");
  return false;
}

void LocalSocketServer::close() {}
void LocalSocketServer::accept() {}
void LocalSocketServer::readFrom(int /*fd*/) {}
void LocalSocketServer::drop(int /*fd*/) {}

QString LocalSocketServer::exchange(const QString& /*path*/, const QByteArray& /*request*/,
                                    qsizetype /*answerSize*/, int /*timeoutMs*/,
                                    QByteArray& /*answer*/, bool& connected) {
  connected = false;
  return QStringLiteral("local sockets are not available on this system");
}

#else

namespace {

QString systemError(const char* what) {
  return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                      QString::fromLocal8Bit(std::strerror(errno)));
}

// The address of the socket at path; false when the path is too long for one.
bool addressOf(const QByteArray& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  return true;
}

// Whether the peer of a connection is a process of this user.
bool peerIsThisUser(int fd) {
#if defined(SO_PEERCRED)
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
#else
  uid_t uid = 0;
  gid_t gid = 0;
  return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::getuid();
#endif
}

int remainingMs(const QDeadlineTimer& deadline) {
  return int(std::max<qint64>(0, deadline.remainingTime()));
}

}  // namespace

bool LocalSocketServer::listen(const QString& path) {
  close();
  const QByteArray target = QFile::encodeName(path);
  sockaddr_un address;
  if (!addressOf(target, address)) {
    error_ = QStringLiteral("the socket's name is too long: %1").arg(path);
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error_ = systemError("socket");
    return false;
  }
  // Made in a folder that only this user may enter and then moved into place, so that nobody
  // else can reach it before it is this user's alone; where that folder's name would be too long
  // for a socket, it is made in place (in the user's own runtime folder).
  QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.ostrune-XXXXXX";
  const bool own = ::mkdtemp(folder.data()) != nullptr;
  const QByteArray made = own ? folder + "/s" : target;
  bool ok = addressOf(made, address);
  if (ok) {
    ::unlink(target.constData());  // a socket of a dead instance
    ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
         ::chmod(made.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 8) == 0 &&
         (!own || ::rename(made.constData(), target.constData()) == 0);
  }
  if (!ok) {
    error_ = systemError("listen");
    ::unlink(made.constData());
  }
  if (own) {
    ::rmdir(folder.constData());
  }
  if (!ok) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &LocalSocketServer::accept);
  return true;
}

void LocalSocketServer::close() {
  connections_.clear();
  if (fd_ >= 0) {
    notifier_.reset();
    ::close(fd_);
    fd_ = -1;
    QFile::remove(path_);
  }
}

void LocalSocketServer::accept() {
  for (;;) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      return;  // none waiting (or one that went away meanwhile)
    }
    if (!peerIsThisUser(fd)) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(connection->notifier.get(), &QSocketNotifier::activated, this,
            [this, fd] { readFrom(fd); });
    connection->timeout = std::make_unique<QTimer>();
    connection->timeout->setSingleShot(true);
    connect(connection->timeout.get(), &QTimer::timeout, this, [this, fd] { drop(fd); });
    connection->timeout->start(requestTimeoutMs_);
    connections_[fd] = std::move(connection);
  }
}

void LocalSocketServer::readFrom(int fd) {
  const auto it = connections_.find(fd);
  if (it == connections_.end()) {
    return;
  }
  Connection& connection = *it->second;
  char bytes[4096];
  bool ended = false;
  for (;;) {
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got > 0) {
      connection.received.append(bytes, got);
      continue;
    }
    ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    break;
  }
  QByteArray answer;
  const Request request = reader_(connection.received, answer);
  if (request == Request::Partial && !ended) {
    return;
  }
  const QByteArray taken = connection.received;
  if (request == Request::Whole) {
    // The answer at once: the sender waits for it, whatever this process does next.
    for (qsizetype done = 0; done < answer.size();) {
      const ssize_t put = ::write(fd, answer.constData() + done, size_t(answer.size() - done));
      if (put <= 0) {
        break;
      }
      done += put;
    }
  }
  drop(fd);
  if (request == Request::Whole) {
    emit requestTaken(taken);
  }
}

void LocalSocketServer::drop(int fd) {
  const auto it = connections_.find(fd);
  if (it != connections_.end()) {
    // Ended from the event loop: this may run inside the connection's own notifier or timer.
    it->second->notifier->setEnabled(false);
    it->second->timeout->stop();
    std::unique_ptr<Connection> ended = std::move(it->second);
    connections_.erase(it);
    ::shutdown(ended->fd, SHUT_RDWR);
    QTimer::singleShot(0, this, [gone = std::shared_ptr<Connection>(std::move(ended))] {});
  }
}

QString LocalSocketServer::exchange(const QString& path, const QByteArray& request,
                                    qsizetype answerSize, int timeoutMs, QByteArray& answer,
                                    bool& connected) {
  answer.clear();
  connected = false;
  sockaddr_un address;
  if (!addressOf(QFile::encodeName(path), address)) {
    return QStringLiteral("the socket's name is too long: %1").arg(path);
  }
  const QDeadlineTimer deadline(timeoutMs);
  int fd = -1;
  // The running instance listens a moment after it has taken the marker.
  for (;;) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      return systemError("socket");
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      break;
    }
    const int failure = errno;
    if (failure == EINPROGRESS || failure == EAGAIN) {
      pollfd wait{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      if (::poll(&wait, 1, remainingMs(deadline)) == 1 &&
          ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
        break;
      }
    }
    ::close(fd);
    if (deadline.hasExpired() || (failure != ENOENT && failure != ECONNREFUSED)) {
      return QString::fromLocal8Bit(std::strerror(failure));
    }
    QThread::msleep(50);
  }
  connected = true;
  QString why;
  for (qsizetype done = 0; done < request.size() && why.isEmpty();) {
    pollfd wait{fd, POLLOUT, 0};
    if (::poll(&wait, 1, remainingMs(deadline)) != 1) {
      why = QStringLiteral("the request was not taken in time");
      break;
    }
    const ssize_t put =
        ::send(fd, request.constData() + done, size_t(request.size() - done), MSG_NOSIGNAL);
    if (put < 0 && errno != EAGAIN && errno != EINTR) {
      why = systemError("send");
    } else if (put > 0) {
      done += put;
    }
  }
  while (why.isEmpty() && answer.size() < answerSize) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, remainingMs(deadline)) != 1) {
      why = QStringLiteral("no answer came in time");
      break;
    }
    char bytes[256];
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got > 0) {
      answer.append(bytes, got);
    } else if (got == 0) {
      why = QStringLiteral("the connection was ended");
    } else if (errno != EAGAIN && errno != EINTR) {
      why = systemError("read");
    }
  }
  ::close(fd);
  return why;
}

#endif

}  // namespace ostrune
