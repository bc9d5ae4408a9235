#include "IconBuilder.h"

#include "sample/LittleEndian.h"

namespace ostrune::test {
namespace {

using sample::appendU16;
using sample::appendU32;

int rowBytes(int width, int bits) {
  return (width * bits + 31) / 32 * 4;
}

QByteArray image(const IconImage& spec) {
  const int paletteEntries = spec.bitCount <= 8 ? 1 << spec.bitCount : 0;
  const int colourBytes = rowBytes(spec.width, spec.bitCount) * spec.height;
  const int maskBytes = rowBytes(spec.width, 1) * spec.height;
  QByteArray out;
  appendU32(out, 40);
  appendU32(out, static_cast<quint32>(spec.width));
  appendU32(out, static_cast<quint32>(spec.height * 2));
  appendU16(out, 1);
  appendU16(out, static_cast<quint16>(spec.bitCount));
  appendU32(out, 0);
  appendU32(out, static_cast<quint32>(colourBytes + maskBytes));
  appendU32(out, 0);
  appendU32(out, 0);
  appendU32(out, 0);
  appendU32(out, 0);
  for (int i = 0; i < paletteEntries; ++i) {
    appendU32(out, static_cast<quint32>(i * 0x111111 & 0xFFFFFF));
  }
  out.append(colourBytes, static_cast<char>(spec.fill));
  out.append(maskBytes, '\0');
  return out;
}

}  // namespace

QByteArray iconFile(const std::vector<IconImage>& images) {
  QByteArray out;
  appendU16(out, 0);
  appendU16(out, 1);
  appendU16(out, static_cast<quint16>(images.size()));
  quint32 offset = static_cast<quint32>(6 + 16 * images.size());
  QByteArray data;
  for (const IconImage& spec : images) {
    const QByteArray bytes = image(spec);
    out.append(static_cast<char>(spec.width & 0xFF));
    out.append(static_cast<char>(spec.height & 0xFF));
    out.append(static_cast<char>(spec.bitCount == 4 ? 16 : 0));
    out.append('\0');
    appendU16(out, 1);
    appendU16(out, static_cast<quint16>(spec.bitCount));
    appendU32(out, static_cast<quint32>(bytes.size()));
    appendU32(out, offset);
    offset += static_cast<quint32>(bytes.size());
    data += bytes;
  }
  return out + data;
}

}  // namespace ostrune::test
