/*
 * Packs file paths into one length-prefixed frame, sends it from a later start, and unpacks it in
 * the instance that listens. handOver builds the frame with frameOf and judges the outcome by the
 * reply. On the other side the server's callback runs filesOfFrame on the bytes received so far to
 * tell a partial frame from a whole or a refused one. A whole request is parsed again when
 * requestTaken arrives, and its paths go out through filesReceived.
 */
#include "app/InstanceChannel.h"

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

// For the single path "/a" the paths take 3 bytes, so the frame is 15 tag bytes, the length bytes
// 3 0 0 0, and those 3: 22 bytes. The cast to 32 bits relies on handOver rejecting oversized lists
// before sending.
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
  // Compares only as many bytes as have arrived, so a tag cut short still counts as partial, while
  // a wrong byte is refused at once.
  if (!kTag.startsWith(QByteArrayView(bytes).first(std::min<qint64>(bytes.size(), kTag.size())))) {
    bad = true;
    return std::nullopt;
  }
  if (bytes.size() < head) {
    return std::nullopt;
  }
  // Held in 64 bits, so that adding the head to any 32-bit length cannot overflow.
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
  // The NUL after the last path makes split return a final empty piece, which is skipped: "/a",
  // NUL, "/b", NUL gives two files.
  for (const QByteArray& path : paths.toByteArray().split('\0')) {
    if (!path.isEmpty()) {
      files.append(QString::fromUtf8(path));
    }
  }
  return files;
}

}  // namespace

InstanceChannel::InstanceChannel(const QString& markerPath, QObject* parent)
    : QObject(parent),
      path_(socketPath(markerPath)),
      server_(
          [](const QByteArray& received, QByteArray& answer) {
            bool bad = false;
            const std::optional<QStringList> files = filesOfFrame(received, bad);
            if (bad) {
              return LocalSocketServer::Request::Refused;
            }
            if (!files) {
              return LocalSocketServer::Request::Partial;
            }
            answer = kTaken.toByteArray();
            return LocalSocketServer::Request::Whole;
          },
          kConnectionTimeoutMs) {
  connect(&server_, &LocalSocketServer::requestTaken, this, [this](const QByteArray& request) {
    bool bad = false;
    if (const std::optional<QStringList> files = filesOfFrame(request, bad)) {
      emit filesReceived(*files);
    }
  });
}

InstanceChannel::~InstanceChannel() {
  server_.close();
}

QString InstanceChannel::socketPath(const QString& markerPath) {
  return markerPath + QStringLiteral(".socket");
}

bool InstanceChannel::listen() {
  // This instance holds the marker: a socket there is a dead instance's, and goes.
  return server_.listen(path_);
}

QString InstanceChannel::handOver(const QString& markerPath, const QStringList& files,
                                  int timeoutMs) {
  const QByteArray frame = frameOf(files);
  // Only the paths count towards the limit, as in filesOfFrame, so a list the receiver would
  // refuse for its length is never sent.
  if (frame.size() - kTag.size() - kLengthSize > kMaxFrame) {
    return QStringLiteral("the names of the files are longer than %1 bytes in all").arg(kMaxFrame);
  }
  QByteArray answer;
  bool connected = false;
  const QString why = LocalSocketServer::exchange(socketPath(markerPath), frame, kTaken.size(),
                                                  timeoutMs, answer, connected);
  if (!connected) {
    return QStringLiteral("it does not answer (%1)").arg(why);
  }
  if (!answer.startsWith(kTaken)) {
    return QStringLiteral("it did not take them (%1)").arg(why);
  }
  return {};
}

}  // namespace ostrune
