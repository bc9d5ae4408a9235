#include "analysis/ReadBspFile.h"

#include "analysis/BspLayout.h"
#include "analysis/EntityLine.h"
#include "analysis/MapInput.h"
#include "analysis/MapNameList.h"
#include "formats/ByteReader.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"

namespace ostrune {
namespace {

QString invalidBspText() {
  return QStringLiteral("Invalid BSP file.");
}
// Ends a reading; caught once at the edge, where it becomes the message.
struct InvalidBsp {};
struct FileIoError {};

// What the directory states for a lump: where it starts in the file and how many bytes it holds.
// Damaged and hostile files hold any values here, negative ones included.
struct LumpRange {
  qint64 offset;
  qint64 length;
};

LumpRange lumpEntry(const formats::ByteReader& header, BspLayout::Lump lump) {
  const qsizetype entry = BspLayout::lumpEntryOffset(lump);
  return {header.i32le(entry + BspLayout::LumpOffsetField),
          header.i32le(entry + BspLayout::LumpLengthField)};
}

// Whether length bytes from offset on would reach past the end of a file of fileSize bytes (a
// stated entity length of 0x7fffffff would otherwise be allocated as it stands). Nothing is read
// of an empty lump, so it may start anywhere; a negative offset is a positioning error, met when
// the lump is read.
bool reachesPastTheEnd(qint64 offset, qint64 length, qint64 fileSize) {
  return offset >= 0 && length > 0 && (offset > fileSize || length > fileSize - offset);
}

// Exactly length bytes from offset on, read in one block to out. A position before the start of
// the file cannot be moved to.
void readAt(QIODevice& device, qint64 offset, qint64 length, char* out) {
  if (offset < 0) {
    throw FileIoError{};
  }
  if (length == 0) {
    return;
  }
  if (!device.seek(offset)) {
    throw FileIoError{};
  }
  qint64 done = 0;
  while (done < length) {
    const qint64 got = device.read(out + done, length - done);
    if (got <= 0) {  // an error, or the file ended before the size it reported
      throw FileIoError{};
    }
    done += got;
  }
}

// The same into buffer, which grows to hold the bytes and keeps its room for the next lump and
// the next map; the bytes read.
QByteArrayView readLump(QIODevice& device, qint64 offset, qint64 length, QByteArray& buffer) {
  if (offset >= 0 && buffer.size() < length) {
    buffer.resize(0);  // nothing of the old bytes is kept
    buffer.resize(length);
  }
  readAt(device, offset, length, buffer.data());
  return QByteArrayView(buffer.constData(), length);
}

// Texture names: one per record, the remainder of the lump that makes no whole record dropped.
void addTextureNames(const formats::ByteReader& lump, qsizetype records, MapNameList& textures) {
  for (qsizetype i = 0; i < records; ++i) {
    const qsizetype record = i * BspLayout::TexInfoRecordSize;
    textures.add(
        lump.paddedText(record + BspLayout::TexInfoNameOffset, BspLayout::TexInfoNameWidth));
  }
}

// Entity text: lines end at a line feed only; CR and NUL belong to the line, and the text after
// the last line feed is no line (compilers end the lump with a NUL there).
void scanEntityText(QByteArrayView text, QString& sky, MapNameList& sounds) {
  qsizetype start = 0;
  for (;;) {
    const qsizetype end = nextLineFeed(text, start);
    if (end < 0) {
      return;
    }
    examineEntityLine(text.sliced(start, end - start), sky, sounds);
    start = end + 1;
  }
}

void readBsp(QIODevice& device, SharedState& state, MapReading& reading) {
  const qint64 fileSize = device.size();
  if (fileSize < BspLayout::HeaderSize) {
    throw InvalidBsp{};
  }
  char headerBytes[BspLayout::HeaderSize];
  readAt(device, 0, BspLayout::HeaderSize, headerBytes);
  const formats::ByteReader header(QByteArrayView(headerBytes, BspLayout::HeaderSize));
  if (header.u32le(BspLayout::MagicOffset) != BspLayout::Magic) {
    throw InvalidBsp{};
  }
  const LumpRange texInfo = lumpEntry(header, BspLayout::TexInfo);
  const LumpRange entities = lumpEntry(header, BspLayout::Entities);
  // The texture lump's length counts as unsigned, so a negative one is huge; an entity length of
  // 0 or less gives no lines.
  const qsizetype records = quint32(texInfo.length) / BspLayout::TexInfoRecordSize;
  const qint64 texInfoLength = records * BspLayout::TexInfoRecordSize;
  const qint64 entityLength = qMax<qint64>(entities.length, 0);
  if (reachesPastTheEnd(texInfo.offset, texInfoLength, fileSize) ||
      reachesPastTheEnd(entities.offset, entityLength, fileSize)) {
    throw InvalidBsp{};
  }

  // The textures come first, so a positioning error at the entity lump keeps them. Each lump is
  // done with before the next is read into the same buffer.
  {
    MapNameList textures = reading.textures != nullptr
                               ? MapNameList(*reading.textures)
                               : MapNameList(state.MapTextures, QStringLiteral(".tga"));
    const QByteArrayView texInfoBytes =
        readLump(device, texInfo.offset, texInfoLength, reading.buffer);
    addTextureNames(formats::ByteReader(texInfoBytes), records, textures);
  }
  MapNameList sounds =
      reading.sounds != nullptr ? MapNameList(*reading.sounds) : MapNameList(state.MapSounds);
  const QByteArrayView entityText = readLump(device, entities.offset, entityLength, reading.buffer);
  scanEntityText(entityText, state.MapSky, sounds);
}

void readBspDevice(QIODevice& device, SharedState& state, Dialogs& dialogs, MapReading& reading) {
  state.MapSounds.clear();
  state.MapTextures.clear();
  state.MapSky.clear();
  try {
    readBsp(device, state, reading);
  } catch (const FileIoError&) {
    dialogs.error(fileIoErrorText());
  } catch (const InvalidBsp&) {
    dialogs.error(invalidBspText());
  } catch (const formats::ByteRangeError&) {
    // The lumps are checked against the file before they are read, so this would be a fault of
    // this reader; the file still contributes nothing.
    state.MapSounds.clear();
    state.MapTextures.clear();
    state.MapSky.clear();
    dialogs.error(invalidBspText());
  }
}

}  // namespace

void ReadBspDevice(QIODevice& device, SharedState& state, Dialogs& dialogs) {
  MapReading reading;
  readBspDevice(device, state, dialogs, reading);
}

void ReadBspFile(const QString& fileName, SharedState& state, Dialogs& dialogs) {
  MapReading reading;
  ReadBspFile(fileName, state, dialogs, reading);
}

void ReadBspFile(const QString& fileName, SharedState& state, Dialogs& dialogs,
                 MapReading& reading) {
  readMapFromFile(fileName, state, dialogs,
                  [&reading](QIODevice& device, SharedState& into, Dialogs& messages) {
                    readBspDevice(device, into, messages, reading);
                  });
}

void ReadBspFile(RegularFileDevice& file, SharedState& state, Dialogs& dialogs,
                 MapReading& reading) {
  readBspDevice(file, state, dialogs, reading);
}

void ReadBspBytes(QByteArrayView bytes, SharedState& state, Dialogs& dialogs) {
  readMapFromBytes(bytes, state, dialogs, ReadBspDevice);
}

}  // namespace ostrune
