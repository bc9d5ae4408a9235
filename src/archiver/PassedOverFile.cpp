/*
 * Turns the engine's account of a file left out of an add into words, and rebuilds that account
 * from a plain message when the engine keeps no records. The two functions meet in PassedOverFile:
 * passedOverOfReport() leaves reason at 0 and stores the engine's phrase in words, which
 * passedOverReason() returns once no coded reason has matched.
 */
#include "archiver/PassedOverFile.h"

#include <system_error>

#include "base/TextDecoding.h"
#include "formats/WindowsName.h"
#include "zipengine/PassedOverWords.h"

namespace ostrune {

QString passedOverReason(const PassedOverFile& file) {
  if (const char* words = zipengine::passedOverWords(file.reason); words != nullptr) {
    return QString::fromUtf8(words);
  }
  if (file.reason == EnginePassNotFound) {
    return QStringLiteral("it was not found");
  }
  if (file.reason == EnginePassWindowsName) {
    return QString::fromStdString(
        formats::windowsNameLeftOutReason(static_cast<formats::WindowsNameFault>(file.detail)));
  }
  if (file.reason == EnginePassUnreadable && file.systemError != 0) {
    return QString::fromLocal8Bit(std::system_category().message(file.systemError));
  }
  if (!file.words.isEmpty()) {
    return file.words;
  }
  return QStringLiteral("the zip engine passed it over");
}

PassedOverFile passedOverOfReport(int kind, QByteArrayView text,
                                  const std::vector<EngineFileSpec>& specs) {
  static constexpr QByteArrayView passedOver("Passed over \"");
  static constexpr QByteArrayView notFound("Not found: \"");
  PassedOverFile file;
  file.kind = kind;
  QByteArrayView name = text;
  if (text.startsWith(passedOver)) {
    name = text.sliced(passedOver.size());
    // The message Passed over "a.txt": not a regular file. gives the path a.txt and the words
    // without their full stop. When the text was cut before the closing quote, all that is left
    // counts as the name.
    if (const qsizetype end = name.indexOf(QByteArrayView("\": ")); end >= 0) {
      QByteArrayView why = name.sliced(end + 3);
      if (why.endsWith('.')) {
        why.chop(1);
      }
      file.words = decodeText(why);
      name.truncate(end);
    }
  } else if (text.startsWith(notFound)) {
    name = text.sliced(notFound.size());
    if (name.endsWith(QByteArrayView("\"."))) {
      name.chop(2);
    }
  }
  file.path = name.toByteArray();
  // Of file specifications alike, the last one's.
  for (std::size_t i = specs.size(); i-- > 0;) {
    // Compared byte for byte with the text that the engine was handed, so a file found below a
    // folder's specification matches none and keeps -1.
    if (specs[i].spec != nullptr && QByteArrayView(specs[i].spec) == name) {
      file.specIndex = int(i);
      break;
    }
  }
  return file;
}

}  // namespace ostrune
