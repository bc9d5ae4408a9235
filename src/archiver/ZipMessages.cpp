/*
 * Turns the archive component's numbers into English text, through two separate look-ups. Message
 * numbers go to a table whose texts may hold one placeholder for a detail such as a path or a
 * drive; a number without an entry gets a substitute text that names it. Result codes of a
 * self-extractor conversion go through a switch instead and give phrases without a number. Nothing
 * here shows or reports a message, and no look-up fails: the caller gets a text for every int.
 */
#include "archiver/ZipMessages.h"

#include <QHash>

namespace ostrune {
namespace {

// The texts, each ending with its number. "%1" marks where the argument goes.
const QHash<int, QString>& texts() {
  // Built at the first call and kept from then on, so the reference returned stays valid and later
  // look-ups cost only a hash search. The number stands twice in an entry, as the key and inside
  // the text, and nothing checks that the two agree: change both together.
  static const QHash<int, QString> table = {
      {10101, QStringLiteral("The zip engine failed while adding the files (10101).")},
      {10102, QStringLiteral("No archive: its name is empty or the file does not exist (10102).")},
      {10103, QStringLiteral("Not enough memory (10103).")},
      {10201, QStringLiteral("Cannot read the central directory of the archive (10201).")},
      {10202, QStringLiteral("Cannot read the directory of the archive (10202).")},
      {10203, QStringLiteral("The archive has data in front of it: its directory does not stand "
                             "where its end record says (10203).")},
      {10204,
       QStringLiteral("The archive is followed by data that does not belong to it (10204).")},
      {10301, QStringLiteral("There are no files to add (10301).")},
      {10302, QStringLiteral("Files cannot be encrypted without a password when nobody is asked "
                             "for one (10302).")},
      {10304, QStringLiteral("Cannot create the empty self-extracting program to add the files "
                             "to (10304).")},
      {10601, QStringLiteral("The zip engine library is loaded (10601).")},
      {10602, QStringLiteral("The zip engine library has no entry point ZipEngineExec (10602).")},
      {10603,
       QStringLiteral("The zip engine library has no entry point GetZipEngineVersion (10603).")},
      {10604, QStringLiteral("Cannot load the zip engine library (10604).")},
      {10801,
       QStringLiteral("A text of the self-extractor is longer than 255 characters (10801).")},
      {10802, QStringLiteral("The self-extractor stub SfxStub.bin was not found (10802).")},
      {10803, QStringLiteral("Only an archive whose name ends in .zip can be converted to a "
                             "self-extracting program (10803).")},
      {11001, QStringLiteral("Cannot open the archive %1 (11001).")},
      {11003, QStringLiteral("The drive of the archive, %1, is not a letter A to Z (11003).")},
      {11004, QStringLiteral("The drive of the archive, %1, does not exist or cannot be read "
                             "(11004).")},
      {11008, QStringLiteral("Cannot seek in the archive while looking for its end record "
                             "(11008).")},
      {11011, QStringLiteral("Cannot read the archive while looking for its end record (11011).")},
      {11013, QStringLiteral("The directory of the archive is cut short: a header has fewer than "
                             "46 bytes (11013).")},
      {11015, QStringLiteral("The directory of the archive is damaged: a header has the wrong "
                             "signature (11015).")},
      {11017, QStringLiteral("The directory of the archive is cut short: an entry name is "
                             "incomplete (11017).")},
      {11022, QStringLiteral("The directory of the archive is cut short: an entry comment is "
                             "incomplete (11022).")},
      {11036, QStringLiteral("%1 is not a zip archive: it has no end record (11036).")},
  };
  return table;
}

}  // namespace

// The phrases start in lower case and have no full stop, so they fit inside a longer sentence.
// Codes without a case, such as -4 or any positive number, get the default phrase.
QString sfxResultText(int result) {
  switch (result) {
    case 0:
      return QStringLiteral("done");
    case -1:
      return QStringLiteral(
          "the program file cannot be created or put in place; check that its "
          "folder can be written to");
    case -2:
      return QStringLiteral("writing the program failed; check that the disk has room");
    case -3:
      return QStringLiteral("the stub SfxStub.bin or the archive cannot be read");
    case -9:
      return QStringLiteral(
          "the archive is too large for a self-extracting program (more than "
          "4 GB or 65,535 files)");
    case -10:
      return QStringLiteral("the stub has no icon to replace");
    case -11:
      return QStringLiteral("the icon could not be put into the program");
    case -12:
      // The 766 bytes are 22 for the icon file's headers, 40 for the bitmap header, 64 for 16
      // palette colours, 512 for the pixels at 4 bits each and 128 for the 1-bit mask.
      return QStringLiteral("the icon must be a single 32 x 32 image with 16 colours (766 bytes)");
    default:
      return QStringLiteral("an unknown failure");
  }
}

QString missingZipMessageText(int number) {
  return QStringLiteral(
             "The message texts are probably not linked to the executable\nMissing String ID "
             "is: ") +
         QString::number(number);
}

// With 11001 and "a.zip" the result is "Cannot open the archive a.zip (11001)."; with 10103 the
// argument is dropped.
QString zipMessageText(int number, const QString& argument) {
  const auto it = texts().constFind(number);
  if (it == texts().cend()) {
    return missingZipMessageText(number);
  }
  QString text = it.value();
  // QString::arg logs a warning when the text has no placeholder, hence the test first. It returns
  // a new string, so the table's entry keeps its "%1" for the next call.
  if (text.contains(QLatin1String("%1"))) {
    text = text.arg(argument);
  }
  return text;
}

}  // namespace ostrune
