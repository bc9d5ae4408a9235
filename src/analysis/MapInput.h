#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include "platform/Dialogs.h"

namespace ostrune {

struct SharedState;

// The message of a map that cannot be opened or read.
inline QString fileIoErrorText() {
  return QStringLiteral("File I/O error.");
}

// Runs a map reader that works on an open device (readDevice(device, state, dialogs)) on the
// file fileName. A file that cannot be opened gives "File I/O error." and leaves the results
// as they were.
template <typename DeviceReader>
void readMapFromFile(const QString& fileName, SharedState& state, Dialogs& dialogs,
                     DeviceReader readDevice) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    dialogs.error(fileIoErrorText());
    return;
  }
  readDevice(file, state, dialogs);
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
