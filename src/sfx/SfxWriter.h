#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "files/FileCopy.h"
#include "files/WriteSteps.h"
#include "sfx/SfxIcon.h"
#include "sfx/ZipDirectory.h"

class QIODevice;

namespace ostrune {

// The results of writing a self-extracting program.
namespace SfxResult {
constexpr int kDone = 0;
constexpr int kCannotCreate = -1;  // the output cannot be created or put in place
constexpr int kWriteFailed = -2;   // a write fell short, or the central directory rewrite failed
constexpr int kCannotRead = -3;    // the stub cannot be opened, or the archive cannot be read
constexpr int kRefused = -9;       // refused before writing, or the finished file does not add up
constexpr int kNoIconImage = -10;  // the stub has no replaceable icon image
constexpr int kIconFailed = -11;   // replacing the icon image failed
constexpr int kWrongIcon = -12;    // the icon is not one 32 x 32 image of 16 colours
}  // namespace SfxResult

// Everything one conversion needs.
struct SfxWriteJob {
  QString outputPath;  // the program's final name
  QString stubPath;    // the stub file, found already
  QByteArray header;   // the settings block
  SfxIcon icon;        // empty: the stub keeps its own icon
  // The empty mode: the stub and the block are followed by an end record of no entries.
  bool emptyMode = false;

  // The normal mode: the archive, and whether its directory offset differed from its position
  // when it was read last (then it is appended unchanged).
  QString archivePath;
  bool offsetMismatch = false;
  // Finds the archive's end record in the open file; nullopt when there is none or reading
  // failed. Any message about it is the search's own.
  std::function<std::optional<ZipEndRecord>(QIODevice& archive)> readEnd;
  // Lets waiting window messages be processed; called after every copied piece of at most
  // pieceBytes and after the central directory. False stops the copy, which then fails as a
  // short write does.
  std::function<bool()> processMessages;
  qint64 pieceBytes = kCopyPieceBytes;
  // Takes away what stands under the output's name (to the trash or for good); false when that
  // failed.
  std::function<bool(const QString& path)> removeOldOutput;
  // The sync and the rename that put the program in place.
  WriteSteps steps;
  // Told the temporary file the program is written to, as soon as it is made.
  std::function<void(const QString& path)> temporaryMade;
};

// Writes the stub, the settings block and the archive (its positions moved by the length of
// what stands in front of it) into a new program and returns one of the results above.
//
// The program is written to a temporary file beside the output's name, its bytes moved by the
// system where it can (the archive in a few large pieces, not read into the program) and synced
// to the disk once, at the end. Only when it is whole and its length adds up is the old file of
// that name taken away (a failure returns -1 and
// leaves it), and the new one renamed into place. A failure at any step leaves no new file and
// every old file as it was. Positions are 32 bits in the zip format: an archive with Zip64
// records, or one whose moved positions would pass 4 GB, is refused with -9.
int writeSelfExtractor(const SfxWriteJob& job);

// Takes away what stands under the job's output name (or a link of it) through removeOldOutput,
// just before the new program takes that name; true when nothing is left there.
bool removeOldProgram(const SfxWriteJob& job);

}  // namespace ostrune
