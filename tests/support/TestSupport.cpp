#include "TestSupport.h"

#include <ftw.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <random>

namespace ostrune::test {

void TempDirTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  previousDir_ = QDir::currentPath();
  dataHomeSet_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  dataHome_ = qgetenv("XDG_DATA_HOME");
  QDir::setCurrent(dir_.path());
}

void TempDirTest::TearDown() {
  QDir::setCurrent(previousDir_);
  if (dataHomeSet_) {
    qputenv("XDG_DATA_HOME", dataHome_);
  } else {
    qunsetenv("XDG_DATA_HOME");
  }
  removeTree(QFile::encodeName(dir_.path()));
}

QByteArray TempDirTest::makeRawName(const QByteArray& relative, const QByteArray& bytes) {
  QByteArray full = QFile::encodeName(dir_.path()) + '/' + relative;
  if (full.endsWith('/')) {
    full.chop(1);
    EXPECT_EQ(::mkdir(full.constData(), 0700), 0) << full.toStdString();
  } else {
    FILE* file = std::fopen(full.constData(), "wb");
    EXPECT_NE(file, nullptr) << full.toStdString();
    if (file != nullptr) {
      std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
      std::fclose(file);
    }
  }
  return full;
}

void removeTree(const QByteArray& path) {
  // Byte names throughout: Qt's own removal takes each name through text, and a name that is
  // not UTF-8 (a test's Windows-1252 file, or one the program under test wrote) cannot come back
  // from it, so the name stayed and with it every folder above.
  nftw(
      path.constData(),
      [](const char* name, const struct stat*, int, FTW*) {
        ::remove(name);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

QStringList TempDirTest::filesBelow(const QString& relative) const {
  QStringList files;
  QDirIterator it(path(relative), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    files.append(QDir(path(relative)).relativeFilePath(it.next()));
  }
  files.sort();
  return files;
}

QString TempDirTest::writeFile(const QString& relative, const QByteArray& bytes) const {
  const QString full = dir_.filePath(relative);
  QDir().mkpath(QFileInfo(full).absolutePath());
  QFile file(full);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << full.toStdString();
  file.write(bytes);
  return full;
}

QString TempDirTest::writeSettings(const QString& file, const QString& game,
                                   const QString& output) const {
  QByteArray text = "[Path]\r\nGameInstallDir=" + path(game).toUtf8() +
                    "\r\nDefaultMapDir=" + path(game + QStringLiteral("/main/maps")).toUtf8();
  if (!output.isEmpty()) {
    text += "\r\nDefaultOutputDir=" + output.toUtf8();
  }
  return writeFile(file, text + "\r\n");
}

QByteArray TempDirTest::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return file.readAll();
}

QString TempDirTest::makeFifo(const QString& relative) const {
  const QString full = dir_.filePath(relative);
  QDir().mkpath(QFileInfo(full).absolutePath());
  EXPECT_EQ(::mkfifo(QFile::encodeName(full).constData(), 0600), 0) << full.toStdString();
  return full;
}

QString TempDirTest::makeSparseFile(const QString& relative, qint64 size) const {
  const QString full = writeFile(relative, {});
  QFile file(full);
  EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size)) << full.toStdString();
  return full;
}

QByteArray randomBytes(qsizetype size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  QByteArray bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(generator() & 0xFF);
  }
  return bytes;
}

}  // namespace ostrune::test
