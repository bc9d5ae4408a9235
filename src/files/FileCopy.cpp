#include "files/FileCopy.h"

#include <QFileDevice>
#include <QIODevice>
#include <algorithm>
#include <vector>

#include "nativefile/NativeSaveFile.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ostrune {
namespace {

// The buffer of a copy that goes through the program.
constexpr qint64 kBufferBytes = qint64(1) * 1024 * 1024;

// Copies up to want bytes through the buffer, reading at most what is still wanted; the bytes
// copied (fewer at the source's end), or -1 when a write fell short.
qint64 copyThroughBuffer(QIODevice& from, QIODevice& to, qint64 want, std::vector<char>& buffer) {
  if (buffer.empty()) {
    buffer.resize(kBufferBytes);
  }
  qint64 done = 0;
  while (done < want) {
    const qint64 got = from.read(buffer.data(), std::min(want - done, kBufferBytes));
    if (got <= 0) {
      break;
    }
    if (to.write(buffer.data(), got) != got) {
      return -1;
    }
    done += got;
  }
  return done;
}

#ifdef Q_OS_LINUX
enum class KernelCopy {
  Copied,   // all that was wanted
  Refused,  // stopped early; the buffer goes on from there
  Failed,   // a write failed (a full disk, a size limit, an I/O error)
};

// Errors by which the kernel says that it cannot copy between these two files, not that writing
// failed.
bool refusesPair(int error) {
  switch (error) {
    case EXDEV:       // another file system, for this kernel
    case ENOSYS:      // a kernel without the call
    case EINVAL:      // a file that is no regular file, overlapping ranges
    case EOPNOTSUPP:  // a file system that does not offer it
    case EBADF:       // an output opened for appending
    case EPERM:
    case ETXTBSY:
      return true;
    default:
      return false;
  }
}

// Copies up to want bytes from in at inAt to out at outAt, both moving on; copied gets the count.
// The kernel reports 0 bytes at the source's end, but also for its own files, which claim no
// length: then a read through the buffer tells which it is.
KernelCopy copyInKernel(int in, loff_t& inAt, int out, loff_t& outAt, qint64 want, qint64& copied) {
  copied = 0;
  while (copied < want) {
    const ssize_t n =
        ::copy_file_range(in, &inAt, out, &outAt, static_cast<size_t>(want - copied), 0);
    if (n > 0) {
      copied += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || refusesPair(errno)) {
      return KernelCopy::Refused;
    } else {
      return KernelCopy::Failed;
    }
  }
  return KernelCopy::Copied;
}

// Starts writing the length bytes at position of the file out to the disk, without waiting for
// them. False when what Qt still held for the file could not be written.
bool startWriteBack(QFileDevice& file, qint64 position, qint64 length) {
  if (!file.flush()) {
    return false;
  }
  NativeSaveFile::startWriteBack(file.handle(), static_cast<std::uint64_t>(position),
                                 static_cast<std::uint64_t>(position + length));
  return true;
}
#endif

}  // namespace

bool copyBytes(QIODevice& from, QIODevice& to, qint64 count, const AfterPiece& afterPiece,
               qint64 pieceBytes, WriteBack writeBack) {
  Q_UNUSED(writeBack);  // where the system has no call for it
  pieceBytes = std::max<qint64>(pieceBytes, 1);
  std::vector<char> buffer;
#ifdef Q_OS_LINUX
  auto* const in = qobject_cast<QFileDevice*>(&from);
  auto* const out = qobject_cast<QFileDevice*>(&to);
  const bool toFile = out != nullptr && out->handle() >= 0 && !to.isSequential();
  bool inKernel = toFile && in != nullptr && in->handle() >= 0 && !from.isSequential();
  // What Qt still holds for the output goes first, so that the bytes keep their order.
  if (inKernel && !out->flush()) {
    return false;
  }
#endif
  qint64 left = count;
  while (count < 0 || left > 0) {
    const qint64 want = count < 0 ? pieceBytes : std::min(left, pieceBytes);
    qint64 copied = 0;
#ifdef Q_OS_LINUX
    const qint64 start = to.pos();
    if (inKernel) {
      loff_t inAt = from.pos();
      loff_t outAt = start;
      const KernelCopy result =
          copyInKernel(in->handle(), inAt, out->handle(), outAt, want, copied);
      // The devices' positions follow what the kernel moved.
      if (!from.seek(inAt) || !to.seek(outAt) || result == KernelCopy::Failed) {
        return false;
      }
      inKernel = result == KernelCopy::Copied;
    }
#endif
    if (copied < want) {
      const qint64 rest = copyThroughBuffer(from, to, want - copied, buffer);
      if (rest < 0) {
        return false;
      }
      copied += rest;
    }
    if (copied == 0) {
      break;
    }
#ifdef Q_OS_LINUX
    if (toFile && writeBack == WriteBack::Start && !startWriteBack(*out, start, copied)) {
      return false;
    }
#endif
    left -= copied;
    if (afterPiece && !afterPiece()) {
      return false;
    }
    if (copied < want) {
      break;
    }
  }
  return true;
}

}  // namespace ostrune
