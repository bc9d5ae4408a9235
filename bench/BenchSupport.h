#pragma once

#include <QByteArray>
#include <QString>

namespace ostrune::bench {

// Writes bytes to the file at path, making its folder first; a failure ends the program.
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace ostrune::bench
