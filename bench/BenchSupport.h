#pragma once

#include <QByteArray>
#include <QString>

namespace ostrune::bench {

// Writes bytes to the file at path, making its folder first; a failure ends the program.
void writeFile(const QString& path, const QByteArray& bytes);

// A compiled map of about 2 MB as a compiler writes one for a big level: 6,000 texture records
// over 400 distinct textures, an entity text of about 300 KB with sounds and a sky, and large
// geometry lumps the reader skips. seed varies the names between maps.
QByteArray bigBspMap(int seed);

}  // namespace ostrune::bench
