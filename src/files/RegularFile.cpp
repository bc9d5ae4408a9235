#include "files/RegularFile.h"

#include <QFileInfo>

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

#ifndef Q_OS_WIN
namespace {

// Opens path read-only when it is a regular file: fd and size are its descriptor and size. With
// O_NONBLOCK, since opening a FIFO for reading would otherwise wait for a writer, for ever.
ReadFailure openRegularDescriptor(const QString& path, int& fd, qint64& size) {
  const QByteArray name = QFile::encodeName(path);
  do {
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return ReadFailure::CannotOpen;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    fd = -1;
    return ReadFailure::NotRegularFile;
  }
  size = status.st_size;
  return ReadFailure::None;
}

}  // namespace
#endif

ReadFailure openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode extra) {
#ifdef Q_OS_WIN
  if (QFileInfo(path).exists() && !QFileInfo(path).isFile()) {
    return ReadFailure::NotRegularFile;
  }
  file.setFileName(path);
  return file.open(QIODevice::ReadOnly | extra) ? ReadFailure::None : ReadFailure::CannotOpen;
#else
  int fd;
  qint64 size;
  if (const ReadFailure failure = openRegularDescriptor(path, fd, size);
      failure != ReadFailure::None) {
    return failure;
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

RegularFileDevice::RegularFileDevice() = default;

RegularFileDevice::~RegularFileDevice() {
  RegularFileDevice::close();
}

ReadFailure RegularFileDevice::open(const QString& path) {
  close();
#ifdef Q_OS_WIN
  const ReadFailure failure = openRegularFile(file_, path, QIODevice::Unbuffered);
  if (failure != ReadFailure::None) {
    return failure;
  }
  size_ = file_.size();
#else
  // O_NONBLOCK changes nothing in the reads of a regular file, so it is left as it is.
  if (const ReadFailure failure = openRegularDescriptor(path, fd_, size_);
      failure != ReadFailure::None) {
    size_ = 0;
    return failure;
  }
#endif
  endAt_ = -1;
  QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  return ReadFailure::None;
}

void RegularFileDevice::close() {
  if (!isOpen()) {
    return;
  }
  QIODevice::close();
#ifdef Q_OS_WIN
  file_.close();
#else
  ::close(fd_);
  fd_ = -1;
#endif
  size_ = 0;
}

bool RegularFileDevice::seek(qint64 pos) {
  endAt_ = -1;
  return QIODevice::seek(pos);
}

qint64 RegularFileDevice::readData(char* data, qint64 maxSize) {
  const qint64 at = pos();
  if (at == endAt_ || maxSize <= 0) {
    return 0;
  }
#ifdef Q_OS_WIN
  if (!file_.seek(at)) {
    return -1;
  }
  const qint64 got = file_.read(data, maxSize);
#else
  ssize_t got;
  do {
    got = ::pread(fd_, data, static_cast<size_t>(maxSize), static_cast<off_t>(at));
  } while (got < 0 && errno == EINTR);
#endif
  if (got < 0) {
    return -1;
  }
  if (got < maxSize) {
    endAt_ = at + got;
  }
  return got;
}

qint64 RegularFileDevice::writeData(const char* /*data*/, qint64 /*maxSize*/) {
  return -1;
}

FileBytes readRegularFile(const QString& path, qint64 maxSize) {
  FileBytes result;
  RegularFileDevice file;
  result.failure = file.open(path);
  if (!result.ok()) {
    return result;
  }
  if (file.size() > maxSize) {
    result.failure = ReadFailure::TooLarge;
    return result;
  }
  // Read straight into the result, first a byte more than the file holds, so that one read
  // reaches the end; a file that grows meanwhile is read on, up to the limit.
  // The room is reserved exactly: a resize alone would round a large file's room up to twice.
  const auto makeRoom = [&result](qint64 size) {
    result.bytes.reserve(size);
    result.bytes.resize(size);
  };
  qint64 have = 0;
  makeRoom(file.size() + 1);
  for (;;) {
    if (have == result.bytes.size()) {
      makeRoom(qMin(maxSize + 1, have + qMax<qint64>(have, 64 * 1024)));
    }
    const qint64 got = file.read(result.bytes.data() + have, result.bytes.size() - have);
    if (got < 0) {
      result = {{}, ReadFailure::ReadError};
      return result;
    }
    if (got == 0) {
      result.bytes.truncate(have);
      return result;
    }
    have += got;
    if (have > maxSize) {
      result = {{}, ReadFailure::TooLarge};
      return result;
    }
  }
}

}  // namespace ostrune
