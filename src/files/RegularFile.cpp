#include "files/RegularFile.h"

#include <QFileInfo>
#include <array>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ostrune {

QString readFailureReason(ReadFailure failure, qint64 maxSize) {
  switch (failure) {
    case ReadFailure::NotRegularFile:
      return QStringLiteral(": it is not a regular file");
    case ReadFailure::TooLarge:
      return QStringLiteral(": it is larger than %1 MB").arg(maxSize / (1024 * 1024));
    case ReadFailure::None:
    case ReadFailure::CannotOpen:
    case ReadFailure::ReadError:
      break;
  }
  return {};
}

QString tooLargeReason(ReadFailure failure, qint64 maxSize) {
  return failure == ReadFailure::TooLarge ? readFailureReason(failure, maxSize) : QString();
}

ReadFailure openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode extra) {
#ifdef Q_OS_WIN
  if (QFileInfo(path).exists() && !QFileInfo(path).isFile()) {
    return ReadFailure::NotRegularFile;
  }
  file.setFileName(path);
  return file.open(QIODevice::ReadOnly | extra) ? ReadFailure::None : ReadFailure::CannotOpen;
#else
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
  const QByteArray name = QFile::encodeName(path);
  int fd;
  do {
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return ReadFailure::CannotOpen;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return ReadFailure::NotRegularFile;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      !file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return ReadFailure::CannotOpen;
  }
  return ReadFailure::None;
#endif
}

FileBytes readRegularFile(const QString& path, qint64 maxSize) {
  FileBytes result;
  QFile file;
  result.failure = openRegularFile(file, path);
  if (!result.ok()) {
    return result;
  }
  if (file.size() > maxSize) {
    result.failure = ReadFailure::TooLarge;
    return result;
  }
  // Read in blocks up to the limit, not trusting the size: a file can grow while it is read.
  result.bytes.reserve(file.size());
  std::array<char, 64 * 1024> block;
  for (;;) {
    const qint64 room = maxSize + 1 - result.bytes.size();
    const qint64 got = file.read(block.data(), qMin<qint64>(qint64(block.size()), room));
    if (got < 0) {
      result = {{}, ReadFailure::ReadError};
      return result;
    }
    if (got == 0) {
      return result;
    }
    result.bytes.append(block.data(), got);
    if (result.bytes.size() > maxSize) {
      result = {{}, ReadFailure::TooLarge};
      return result;
    }
  }
}

}  // namespace ostrune
