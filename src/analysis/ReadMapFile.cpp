#include "analysis/ReadMapFile.h"

#include <QStringList>
#include <cstring>
#include <string_view>

#include "analysis/EntityLine.h"
#include "analysis/MapInput.h"
#include "analysis/MapNameList.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"

namespace ostrune {
namespace {

constexpr char CtrlZ = 26;

// The texture name that stands for the digit set, compared with letter case counted, and the
// textures it adds, in this order.
constexpr QByteArrayView DigitSetName = "test/num_0";
const std::initializer_list<QByteArrayView> DigitTextureSet = {
    "test/num_0",     "test/num_1",     "test/num_2",     "test/num_3", "test/num_4",
    "test/num_5",     "test/num_6",     "test/num_7",     "test/num_8", "test/num_9",
    "test/num_colon", "test/num_minus", "test/num_space",
};

// Where the last ")" of a line is, or npos. The C library's backward search takes many bytes at
// a time where it has one: a face line of the 220 format holds some 60 characters after it.
size_t lastClosingParenthesis(std::string_view text) {
#if defined(__GLIBC__)
  if (text.empty()) {
    return std::string_view::npos;
  }
  const void* const at = ::memrchr(text.data(), ')', text.size());
  return at == nullptr ? std::string_view::npos
                       : size_t(static_cast<const char*>(at) - text.data());
#else
  return text.rfind(')');
#endif
}

// The texture name of a brush face line, "( x y z ) ( x y z ) ( x y z ) name ...": it starts two
// characters after the last ")" (at the second character when there is none) and ends before
// the next blank; only code 32 ends it, and without a blank it runs to the end of the line.
// The 220 format's "[ ux uy uz off ]" axes after the name hold no ")" and so do not move it.
QByteArrayView faceTextureName(QByteArrayView line) {
  const std::string_view text(line.data(), size_t(line.size()));
  const size_t close = lastClosingParenthesis(text);
  const size_t start = close == std::string_view::npos ? 1 : close + 2;
  if (start >= text.size()) {
    return {};
  }
  const size_t end = text.find(' ', start);
  const size_t length = end == std::string_view::npos ? text.size() - start : end - start;
  return line.sliced(qsizetype(start), qsizetype(length));
}

// Cuts the text into lines as it arrives in blocks and runs the three tests on each.
class MapTextScanner {
 public:
  MapTextScanner(SharedState& state, const MapReading& reading)
      : sky_(state.MapSky),
        sounds_(reading.sounds != nullptr ? MapNameList(*reading.sounds)
                                          : MapNameList(state.MapSounds)),
        textures_(reading.textures != nullptr
                      ? MapNameList(*reading.textures)
                      : MapNameList(state.MapTextures, QStringLiteral(".tga"))) {}

  // Takes the next block of the text; false once a Ctrl-Z has ended the text.
  bool feed(QByteArrayView block) {
    // Most texts hold a CR only before an LF, if at all: one pass over the block tells, and
    // then no line needs to be searched for another.
    const bool loneCr = holdsLoneCr(block);
    qsizetype start = 0;
    while (start < block.size()) {
      if (pending_.isEmpty() && block.at(start) == CtrlZ) {
        return false;  // a line starts here, with the Ctrl-Z that ends the text
      }
      const qsizetype end = nextLineFeed(block, start);
      if (end < 0) {
        pending_.append(block.sliced(start));  // the line goes on in the next block
        return true;
      }
      const QByteArrayView piece = block.sliced(start, end - start);
      start = end + 1;
      if (pending_.isEmpty()) {
        examineLine(piece, loneCr);
      } else {
        pending_.append(piece);
        examineLine(pending_, true);
        pending_.resize(0);
      }
    }
    return true;
  }

  // The end of the text: what follows the last line feed is a line too.
  void finish() {
    if (!pending_.isEmpty()) {
      examineLine(pending_, true);
      pending_.resize(0);
    }
  }

 private:
  // Whether the block holds a CR that no LF follows in it (one that ends it among them).
  static bool holdsLoneCr(QByteArrayView block) {
    const char* const bytes = block.data();
    const qsizetype size = block.size();
    if (size == 0) {
      return false;
    }
    // Without a branch in the loop, so that the compiler can take many bytes at a time.
    unsigned lone = bytes[size - 1] == '\r' ? 1u : 0u;
    for (qsizetype i = 0; i + 1 < size; ++i) {
      lone |= static_cast<unsigned>(bytes[i] == '\r') & static_cast<unsigned>(bytes[i + 1] != '\n');
    }
    return lone != 0;
  }

  // One line as the file holds it, without its line feed; mayHoldCr is false when no CR can be
  // in it but the last byte.
  void examineLine(QByteArrayView raw, bool mayHoldCr) {
    // The CR of a CR LF and every CR that no LF follows are dropped alike.
    QByteArrayView line = raw.endsWith('\r') ? raw.chopped(1) : raw;
    qsizetype cr = mayHoldCr ? line.indexOf('\r') : -1;
    if (cr >= 0) {
      cleaned_.resize(0);
      qsizetype from = 0;
      while (cr >= 0) {
        cleaned_.append(line.sliced(from, cr - from));
        from = cr + 1;
        cr = line.indexOf('\r', from);
      }
      cleaned_.append(line.sliced(from));
      line = cleaned_;
    }
    examineEntityLine(line, sky_, sounds_);
    if (line.startsWith('(')) {
      const QByteArrayView name = faceTextureName(line);
      if (name == DigitSetName) {
        textures_.addExpanded(name, DigitTextureSet);
      } else {
        textures_.add(name);
      }
    }
  }

  QString& sky_;
  MapNameList sounds_;
  MapNameList textures_;
  QByteArray pending_;  // the start of a line cut by the end of a block
  QByteArray cleaned_;  // a line with its CRs dropped
};

void readMapDevice(QIODevice& device, SharedState& state, Dialogs& dialogs, qsizetype blockSize,
                   MapReading& reading) {
  state.MapSounds.clear();
  state.MapTextures.clear();
  state.MapSky.clear();
  MapTextScanner scanner(state, reading);
  // The blocks are read into the reading's buffer, whose room serves the next map.
  QByteArray& block = reading.buffer;
  block.resize(0);
  block.resize(qMax<qsizetype>(blockSize, 1));
  for (;;) {
    const qint64 got = device.read(block.data(), block.size());
    if (got < 0) {
      dialogs.error(fileIoErrorText());
      return;
    }
    if (got == 0) {
      break;
    }
    if (!scanner.feed(QByteArrayView(block.constData(), got))) {
      return;  // a Ctrl-Z ended the text: the rest is not read
    }
  }
  scanner.finish();
}

// Reads a map file whole (it is no larger than the limit), so that no line is cut: one block of
// a byte more than it holds, so that the one read meets the end.
auto wholeFileReader(MapReading& reading) {
  return [&reading](QIODevice& device, SharedState& into, Dialogs& messages) {
    readMapDevice(device, into, messages, qMax<qint64>(device.size() + 1, MapReadBlockSize),
                  reading);
  };
}

}  // namespace

void ReadMapDevice(QIODevice& device, SharedState& state, Dialogs& dialogs, qsizetype blockSize) {
  MapReading reading;
  readMapDevice(device, state, dialogs, blockSize, reading);
}

void ReadMapFile(const QString& fileName, SharedState& state, Dialogs& dialogs) {
  MapReading reading;
  ReadMapFile(fileName, state, dialogs, reading);
}

void ReadMapFile(const QString& fileName, SharedState& state, Dialogs& dialogs,
                 MapReading& reading) {
  readMapFromFile(fileName, state, dialogs, wholeFileReader(reading), kMaxTextFileSize);
}

void ReadMapFile(RegularFileDevice& file, const QString& fileName, SharedState& state,
                 Dialogs& dialogs, MapReading& reading) {
  readOpenMap(file, fileName, state, dialogs, wholeFileReader(reading), kMaxTextFileSize);
}

void ReadMapBytes(QByteArrayView bytes, SharedState& state, Dialogs& dialogs) {
  readMapFromBytes(bytes, state, dialogs,
                   [](QIODevice& device, SharedState& into, Dialogs& messages) {
                     MapReading reading;
                     readMapDevice(device, into, messages, MapReadBlockSize, reading);
                   });
}

}  // namespace ostrune
