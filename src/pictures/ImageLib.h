#pragma once

#include <QImage>
#include <QString>

#include "pictures/PictureDecoder.h"

namespace ostrune {

// The image library of the preview: the picture of the file at path (see decodePicture), at
// the size fit gives for it, or at its own size without one; a null image when the file is
// missing, is no regular file (a folder, a pipe, a device), cannot be read, is larger than any
// picture it could hold, or holds no picture that decodePicture can read. The path is found
// without regard to letter case, as the contents table finds it.
QImage ImageLibLoad(const QString& path, const PictureFit& fit = {});

}  // namespace ostrune
