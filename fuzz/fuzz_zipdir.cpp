// Feeds arbitrary bytes to the archive component's directory reader: whatever they hold, it must
// read entries or fail with a numbered failure or the reader's own, never read outside them or
// crash. The same bytes then go to the check of the maps inside an archive, which reads its
// directory, inflates each map in memory and reads it: it must give its answer or refuse the
// archive, and name no more maps and refused names than the directory holds.
#include <QBuffer>
#include <QByteArray>
#include <QLocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "analysis/ArchiveCheck.h"
#include "archiver/TZipArchiver.h"
#include "formats/FormatError.h"
#include "formats/ZipArchive.h"
#include "sfx/EZipArchiver.h"
#include "state/SharedState.h"
#include "ui/SilentDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without an application object, Qt's clean-up at exit (once the archive component has made a
  // QLibrary) copies the default locale after its own copy of it is gone; had the check's lists
  // made that copy, its data would be freed twice. The C locale's data is static, never freed.
  [[maybe_unused]] static const bool cLocale = (QLocale::setDefault(QLocale::c()), true);
  static ostrune::SharedState state;  // for the check; its lists serve one run after another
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

  QBuffer again(&bytes);
  again.open(QIODevice::ReadOnly);
  try {
    const ostrune::ArchiveCheck check = ostrune::CheckArchive(again, state, ostrune::ScanOptions());
    if ((check.maps.size() + check.refused.size()) * 46 > size) {
      std::abort();  // more names than the directory can hold
    }
  } catch (const ostrune::formats::FormatError&) {
    // no archive that can be read: what most inputs are
  }
  return 0;
}
