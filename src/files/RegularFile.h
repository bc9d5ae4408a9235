#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ostrune {

// The most the program reads of a text file from outside (a list file, a map source, a stock
// list, the settings file): far more than any real one holds, and little enough to hold in
// memory. A larger file, or a device with no end (/dev/zero), is refused instead of read.
constexpr qint64 kMaxTextFileSize = qint64(64) * 1024 * 1024;

// Why a file from outside was not read.
enum class ReadFailure {
  None,
  CannotOpen,      // missing, no permission, ...
  NotRegularFile,  // a directory, FIFO, socket or device stands at the path
  TooLarge,        // larger than the limit the caller gave
  ReadError,       // the system failed a read
};

// What follows a message's file name, such as ": it is not a regular file"; empty for a file
// that cannot be opened or read, whose message says enough.
QString readFailureReason(ReadFailure failure, qint64 maxSize = kMaxTextFileSize);

// The same for a message that keeps its own wording for a file it cannot use (a folder, a FIFO
// or a device is then a file that cannot be opened) and adds a reason only for a file too large.
QString tooLargeReason(ReadFailure failure, qint64 maxSize = kMaxTextFileSize);

// Opens path for reading only when it is a regular file. On systems with FIFOs and devices the
// file is opened without waiting and checked before it is used, so a FIFO at the path never
// holds up the program, and nothing can be swapped in between the check and the reading. extra
// adds to the read-only mode (Unbuffered, for a reader that reads in large blocks).
ReadFailure openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode extra = {});

// A regular file open for reading at the positions the reader chooses, with no more asked of the
// system than the reading needs: on systems with FIFOs and devices the opening is one open and
// one fstat (a FIFO at the path is not waited on, and nothing can be swapped in between the
// check and the reading), each read is one pread at the device's position, and seeking asks the
// system nothing. size() is the size that the opening found. A read that gets less than it asked
// for has met the end of the file (a regular file gives less only there): the next read gives 0
// without asking the system again, until the device is sought.
class RegularFileDevice : public QIODevice {
 public:
  RegularFileDevice();
  ~RegularFileDevice() override;
  RegularFileDevice(const RegularFileDevice&) = delete;
  RegularFileDevice& operator=(const RegularFileDevice&) = delete;

  // Opens path for reading (unbuffered) when it is a regular file; closes what was open before.
  ReadFailure open(const QString& path);
  void close() override;
  bool isSequential() const override { return false; }
  qint64 size() const override { return size_; }
  bool seek(qint64 pos) override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  using QIODevice::open;
#ifdef Q_OS_WIN
  QFile file_;
#else
  int fd_ = -1;
#endif
  qint64 size_ = 0;
  qint64 endAt_ = -1;  // where a read met the end since the last seek, or -1
};

// The whole contents of a regular file of at most maxSize bytes.
struct FileBytes {
  QByteArray bytes;
  ReadFailure failure = ReadFailure::None;
  bool ok() const { return failure == ReadFailure::None; }
};
FileBytes readRegularFile(const QString& path, qint64 maxSize = kMaxTextFileSize);

}  // namespace ostrune
