#pragma once

#include <QtGlobal>
#include <functional>

#include "platform/DecodedPicture.h"

namespace ostrune::sample {

// A picture of width x height whose pixel (x, y) is colour(x, y), as 0xAARRGGBB: what the
// picture writers take and what the decoders give back.
inline DecodedPicture paintPicture(int width, int height,
                                   const std::function<quint32(int x, int y)>& colour) {
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(qsizetype(width) * height * 4);
  char* out = picture.rgba.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, out += 4) {
      const quint32 argb = colour(x, y);
      out[0] = char(argb >> 16);
      out[1] = char(argb >> 8);
      out[2] = char(argb);
      out[3] = char(argb >> 24);
    }
  }
  return picture;
}

}  // namespace ostrune::sample
