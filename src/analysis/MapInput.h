#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "files/RegularFile.h"
#include "ui/Dialogs.h"

namespace ostrune {

class MapNameSink;
struct SharedState;

// What a scan hands the map readers map after map: where the names go in place of the per-map
// lists (none: the lists), and the room the readers keep from one map to the next.
struct MapReading {
  MapNameSink* textures = nullptr;  // texture names, without ".tga"
  MapNameSink* sounds = nullptr;
  QByteArray buffer;  // the lumps of a compiled map, one at a time
};

// The message of a map that cannot be opened or read.
inline QString fileIoErrorText() {
  return QStringLiteral("File I/O error.");
}

// Runs a map reader that works on an open device (readDevice(device, state, dialogs)) on the
// map file that file has open, named fileName: one larger than maxSize bytes (when maxSize is not
// negative) gives "Cannot read file <name>: it is larger than 64 MB" and leaves the results as
// they were.
template <typename DeviceReader>
void readOpenMap(RegularFileDevice& file, const QString& fileName, SharedState& state,
                 Dialogs& dialogs, DeviceReader readDevice, qint64 maxSize = -1) {
  if (maxSize >= 0 && file.size() > maxSize) {
    dialogs.error(QStringLiteral("Cannot read file %1").arg(fileName) +
                  readFailureReason(ReadFailure::TooLarge, maxSize));
    return;
  }
  readDevice(file, state, dialogs);
}

// The same on the file fileName, opened here. A file that cannot be opened, or that is no
// regular file (a FIFO is never waited on), gives "File I/O error." and leaves the results as
// they were.
template <typename DeviceReader>
void readMapFromFile(const QString& fileName, SharedState& state, Dialogs& dialogs,
                     DeviceReader readDevice, qint64 maxSize = -1) {
  RegularFileDevice file;
  if (file.open(fileName) != ReadFailure::None) {
    dialogs.error(fileIoErrorText());
    return;
  }
  readOpenMap(file, fileName, state, dialogs, readDevice, maxSize);
}

// Runs the same reader on a whole file held in memory, without copying it.
template <typename DeviceReader>
void readMapFromBytes(QByteArrayView bytes, SharedState& state, Dialogs& dialogs,
                      DeviceReader readDevice) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  readDevice(buffer, state, dialogs);
}

}  // namespace ostrune
