#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace ostrune {

// Where a self-extractor stub keeps the image of its icon: the file position of the icon image
// resource (type 3) with the numeric identifier 1 whose data is 744 bytes long, a 32 x 32 image
// of 16 colours, found by walking the resource tree of the stub's Windows program image. Every
// offset and length read is checked against the stub's bytes, and the image must lie inside the
// resource section. nullopt when the stub is no Windows program image, has no resource section,
// or has no such image.
std::optional<qint64> findStubIconImage(QByteArrayView stub);

}  // namespace ostrune
