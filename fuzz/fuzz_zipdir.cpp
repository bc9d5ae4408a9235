// Feeds arbitrary bytes to the archive component's directory reader: whatever they hold, it must
// read entries or fail with a numbered failure or the reader's own, never read outside them or
// crash.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archiver/TZipArchiver.h"
#include "formats/ZipArchive.h"
#include "sfx/EZipArchiver.h"
#include "ui/SilentDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer file(&bytes);
  file.open(QIODevice::ReadOnly);
  ostrune::SilentDialogs dialogs;
  ostrune::TZipArchiver zip(dialogs);
  zip.Unattended = true;
  zip.CodePage = size % 2 == 0 ? ostrune::cpAuto : ostrune::cpOEM;
  try {
    zip.readDirectoryFrom(file, QStringLiteral("fuzz.zip"));
  } catch (const ostrune::EZipArchiver&) {
    // a numbered failure: what a damaged archive gives
  } catch (const ostrune::formats::ZipError&) {
    // records that contradict each other, which the component reports with their text
  }
  if (zip.ArchiveEnd > qint64(size) ||
      (zip.ArchiveFileSize != 0 && zip.ArchiveFileSize != qint64(size)) ||
      zip.ZipContents.size() * 46 > qsizetype(size)) {
    std::abort();  // the reader went past the bytes it was given
  }
  return 0;
}
