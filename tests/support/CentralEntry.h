#pragma once

// For the tests of rooms that link the formats: reads an archive as the installer does.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <string>

#include "formats/ByteSource.h"
#include "formats/ZipArchive.h"

namespace ostrune::test {

// An entry as the archive's central directory holds it (its flags and times), read by the
// installer's own reader; nullopt when the archive holds none of that name.
inline std::optional<formats::ZipEntry> centralEntry(const QString& archive,
                                                     const std::string& entry) {
  QFile file(archive);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << archive.toStdString();
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  formats::MemoryByteSource source(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const formats::ZipArchive zip(source, 0, true);
  for (const formats::ZipEntry& held : zip.entries()) {
    if (held.name == entry) {
      return held;
    }
  }
  return std::nullopt;
}

}  // namespace ostrune::test
