#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "base/UserError.h"

namespace ostrune {

// An icon for a self-extracting program: the bytes of an icon file that parsed as one. Saving
// it gives those bytes back unchanged. Empty means "keep the stub's own icon".
class SfxIcon {
 public:
  // The 32 x 32, 16-colour image that the writer puts into the stub is this long, and an icon
  // file that holds only that image is 766 bytes.
  static constexpr int kStubImageBytes = 744;
  static constexpr int kStubIconFileBytes = 6 + 16 + kStubImageBytes;

  SfxIcon() = default;

  // Reads an icon file. Throws UserError "Cannot open file <path>" when it cannot be read (a
  // missing file, a folder, a device) and "<path> is not a valid icon" when it is no icon file.
  static SfxIcon loadFromFile(const QString& path);
  // The icon that bytes hold, or nullopt when they are no icon file: a 6-byte header of type 1
  // with at least one image, and every image's directory entry inside the file, pointing at
  // a bitmap or PNG image that lies inside it.
  static std::optional<SfxIcon> fromBytes(const QByteArray& bytes);
  // The failure "<path> is not a valid icon", for a file that is no icon or cannot be shown.
  static UserError notAnIcon(const QString& path);

  bool isEmpty() const { return bytes_.isEmpty(); }
  void clear() { bytes_.clear(); }
  // The icon in icon-file form.
  QByteArray save() const { return bytes_; }

  // The image bytes when the icon is a single 32 x 32 image of 16 colours in the 766-byte
  // form; nullopt for any other icon.
  std::optional<QByteArray> stubImage() const;

 private:
  explicit SfxIcon(QByteArray bytes) : bytes_(std::move(bytes)) {}

  QByteArray bytes_;
};

}  // namespace ostrune
