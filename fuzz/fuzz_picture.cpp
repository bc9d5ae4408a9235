// Feeds arbitrary bytes to the preview's image library as a picture file under each name it may
// carry, so that every reader is reached: Qt's of PNG, JPEG and BMP, ours of Targa and PCX,
// chosen by the contents whatever the extension. The first byte chooses the file's name and
// whether the picture is asked for at the preview's size; the rest is the file. Whatever the
// bytes hold, ImageLibLoad must give a null image or a picture within the limits (and within
// the size asked for), never read outside the bytes, take memory out of proportion or crash.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "pictures/ImageLib.h"
#include "pictures/PictureLimits.h"

namespace {

const char* const kNames[] = {"picture.tga", "picture.pcx", "picture.png", "picture.jpg",
                              "picture.bmp", "PICTURE.TGA", "picture"};
constexpr std::uint8_t kFitFlag = 0x80;
const QSize kBox(141, 144);

// The readers' warnings about damaged files would drown the fuzzer's own output.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void check(const QImage& image, bool fitted) {
  if (image.isNull()) {
    return;
  }
  const qint64 width = image.width();
  const qint64 height = image.height();
  if (!ostrune::withinPictureLimit(width, height) ||
      (fitted && (width > kBox.width() || height > kBox.height()))) {
    std::abort();
  }
  // Every pixel the picture holds must be readable.
  volatile quint32 sink = image.pixel(0, 0) ^ image.pixel(int(width - 1), int(height - 1));
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  static const bool silenced = (qInstallMessageHandler(quiet), true);
  (void)silenced;
  if (size == 0 || !dir.isValid()) {
    return 0;
  }
  const std::uint8_t choice = data[0];
  const QString path = dir.filePath(QLatin1String(kNames[choice % std::size(kNames)]));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) != qint64(size - 1)) {
    std::abort();
  }
  file.close();
  const bool fitted = (choice & kFitFlag) != 0;
  const auto fit = [](QSize own) {
    return own.width() > kBox.width() || own.height() > kBox.height()
               ? own.scaled(kBox, Qt::KeepAspectRatio)
               : own;
  };
  check(fitted ? ostrune::ImageLibLoad(path, fit) : ostrune::ImageLibLoad(path), fitted);
  return 0;
}
