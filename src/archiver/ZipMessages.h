#pragma once

#include <QString>

namespace ostrune {

// The text of one of the archive component's numbered messages, the number shown in it. Where
// the text names a file or a drive, argument fills that place; texts without such a place
// ignore it. A number without a text of its own gives the generic text that names it.
QString zipMessageText(int number, const QString& argument = {});

// What a result of the conversion into a self-extracting program means, in a sentence that
// says what to do, without the number: "the stub has no icon to replace" for -10.
QString sfxResultText(int result);

// The generic text for a number that has no text of its own.
QString missingZipMessageText(int number);

}  // namespace ostrune
