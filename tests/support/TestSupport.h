#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

// Lets GoogleTest print QStrings in its failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
  *os << '"' << b.toStdString() << '"';
}
QT_END_NAMESPACE

namespace ostrune::test {

// A test with a fresh temporary directory that is also the working directory while it runs. A
// test may point XDG_DATA_HOME (where the trash lies) into the directory: the value it had
// before, the process's own trash, comes back when the test ends.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The temporary directory, and a path inside it.
  QString dir() const { return dir_.path(); }
  QString path(const QString& relative) const { return dir_.filePath(relative); }

  // Writes bytes to a file below the directory, creating folders as needed; returns its path.
  QString writeFile(const QString& relative, const QByteArray& bytes) const;
  static QByteArray readFile(const QString& path);
  // A settings file (ostrn.ini) at file below the directory naming the game folder game below it
  // and that folder's main/maps, and the output folder output where one is given; returns its
  // path.
  QString writeSettings(const QString& file, const QString& game, const QString& output = {}) const;
  // Every file below a folder of the directory (hidden ones too), relative to it with "/"
  // separators, sorted.
  QStringList filesBelow(const QString& relative) const;
  // A FIFO below the directory, where a file is expected; returns its path. Opening it for
  // reading in the ordinary way would wait for a writer for ever.
  QString makeFifo(const QString& relative) const;
  // A file of size bytes that takes no room on the disk (all zeros, sparse); returns its path.
  QString makeSparseFile(const QString& relative, qint64 size) const;
  // A file, or a folder when relative ends in "/", whose name below the directory is given by
  // its bytes, which need not be UTF-8 (as unzip leaves an old archive's Windows-1252 names);
  // its folders must exist. Returns its path's bytes. It goes with the directory when the test
  // ends.
  QByteArray makeRawName(const QByteArray& relative, const QByteArray& bytes = {});

 private:
  QTemporaryDir dir_;
  QString previousDir_;
  QByteArray dataHome_;
  bool dataHomeSet_ = false;
};

// Removes a folder and everything below it, whatever bytes the names are made of; a link is
// removed, never followed.
void removeTree(const QByteArray& path);

// Bytes that do not compress, the same for the same seed.
QByteArray randomBytes(qsizetype size, std::uint32_t seed);

}  // namespace ostrune::test
