#include "app/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <optional>

namespace ostrune {
namespace {

constexpr QByteArrayView kTag = "OSTRUNE-OPEN 1\n";
constexpr QByteArrayView kTaken = "OK\n";
constexpr qint64 kLengthSize = 4;
// How long a connection may take to send its frame before it is dropped.
constexpr int kConnectionTimeoutMs = 10000;

QByteArray frameOf(const QStringList& files) {
  QByteArray paths;
  for (const QString& file : files) {
    paths += file.toUtf8();
    paths += '\0';
  }
  QByteArray frame = kTag.toByteArray();
  char length[kLengthSize];
  qToLittleEndian(quint32(paths.size()), length);
  frame.append(length, kLengthSize);
  return frame + paths;
}

// The files of a whole frame; nullopt while it is not whole yet, or with bad set when the bytes
// are no frame of ours (another tag, a length above the limit, bytes after the frame).
std::optional<QStringList> filesOfFrame(const QByteArray& bytes, bool& bad) {
  const qint64 head = kTag.size() + kLengthSize;
  if (!kTag.startsWith(QByteArrayView(bytes).first(std::min<qint64>(bytes.size(), kTag.size())))) {
    bad = true;
    return std::nullopt;
  }
  if (bytes.size() < head) {
    return std::nullopt;
  }
  const qint64 length = qFromLittleEndian<quint32>(bytes.constData() + kTag.size());
  if (length > InstanceChannel::kMaxFrame || bytes.size() > head + length) {
    bad = true;
    return std::nullopt;
  }
  if (bytes.size() < head + length) {
    return std::nullopt;
  }
  const QByteArrayView paths = QByteArrayView(bytes).sliced(head);
  if (!paths.isEmpty() && !paths.endsWith('\0')) {
    bad = true;
    return std::nullopt;
  }
  QStringList files;
  for (const QByteArray& path : paths.toByteArray().split('\0')) {
    if (!path.isEmpty()) {
      files.append(QString::fromUtf8(path));
    }
  }
  return files;
}

}  // namespace

InstanceChannel::InstanceChannel(const QString& markerPath, QObject* parent)
    : QObject(parent), path_(socketPath(markerPath)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::takeConnection);
}

InstanceChannel::~InstanceChannel() {
  server_.close();
}

QString InstanceChannel::socketPath(const QString& markerPath) {
  return markerPath + QStringLiteral(".socket");
}

bool InstanceChannel::listen() {
  // This instance holds the marker: a socket there is a dead instance's.
  QLocalServer::removeServer(path_);
  return server_.listen(path_);
}

void InstanceChannel::takeConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    auto received = std::make_shared<QByteArray>();
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
    timeout->start(kConnectionTimeoutMs);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
      *received += socket->readAll();
      bool bad = false;
      const std::optional<QStringList> files = filesOfFrame(*received, bad);
      if (bad) {
        socket->abort();
        return;
      }
      if (!files) {
        return;
      }
      socket->write(kTaken.data(), kTaken.size());
      socket->flush();  // at once: the sender waits for it, whatever this instance does next
      socket->disconnectFromServer();
      emit filesReceived(*files);
    });
  }
}

QString InstanceChannel::handOver(const QString& markerPath, const QStringList& files,
                                  int timeoutMs) {
  const QByteArray frame = frameOf(files);
  if (frame.size() - kTag.size() - kLengthSize > kMaxFrame) {
    return QStringLiteral("the names of the files are longer than %1 bytes in all").arg(kMaxFrame);
  }
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  // The running instance listens a moment after it has taken the marker.
  for (;;) {
    socket.connectToServer(socketPath(markerPath));
    if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
      break;
    }
    if (deadline.hasExpired()) {
      return QStringLiteral("it does not answer (%1)").arg(socket.errorString());
    }
    QThread::msleep(50);
  }
  socket.write(frame);
  QByteArray answer;
  while (answer.size() < kTaken.size()) {
    if (socket.bytesToWrite() > 0) {
      socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
      answer += socket.readAll();
      break;
    }
    answer += socket.readAll();
  }
  if (!answer.startsWith(kTaken)) {
    return QStringLiteral("it did not take them (%1)").arg(socket.errorString());
  }
  return {};
}

}  // namespace ostrune
