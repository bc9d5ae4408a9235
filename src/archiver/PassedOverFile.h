#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "zipengine/ZipEngineApi.h"

namespace ostrune {

// A file that an add passed over, as the engine told it.
struct PassedOverFile {
  int kind = 0;         // the EngineMessageCode of the message report that tells it in words
  int reason = 0;       // an EnginePassReason; 0 when an older engine told it in words only
  int systemError = 0;  // the system's error number; 0 for none
  int specIndex = -1;   // the file specification it came from, counted from 0; -1 when not known
  QByteArray path;  // the name as the file specification gave it, or below it, as the engine had it
  QString words;    // an older engine's own words for why
  int detail = 0;   // EnginePassedOver::detail
  bool operator==(const PassedOverFile&) const = default;
};

// Why, in words for a list of what was left out: "not a regular file", the system's text for
// its error number, or the older engine's words.
QString passedOverReason(const PassedOverFile& file);

// The record of what an older engine, which has no records, told in a message report of the
// kind given ('Passed over "name": reason.' or 'Not found: "name".'), its file specification found
// among specs by its name. The report's text field cuts a long one short: its name then goes as
// far as the text does, and no file specification is found.
PassedOverFile passedOverOfReport(int kind, QByteArrayView text,
                                  const std::vector<EngineFileSpec>& specs);

}  // namespace ostrune
