#pragma once

#include <QFlags>
#include <QtGlobal>

#include "sfx/SfxOptions.h"
#include "sfx/ZipDirectory.h"

namespace ostrune {

// The add options of the archive component, one bit each, bit 0 first.
enum AddOptsEnum : quint16 {
  AddDirNames = 1u << 0,  // keep each file's folder path inside the archive
  AddRecurseDirs = 1u << 1,
  AddMove = 1u << 2,
  AddFreshen = 1u << 3,
  AddUpdate = 1u << 4,
  AddZipTime = 1u << 5,
  AddForceDOS = 1u << 6,
  AddHiddenFiles = 1u << 7,
  AddArchiveOnly = 1u << 8,
  AddResetArchive = 1u << 9,
  AddEncrypt = 1u << 10,
  AddSeparateDirs = 1u << 11,
  AddVolume = 1u << 12,
  AddDiskSpan = 1u << 13,       // spreading over removable disks: not used
  AddDiskSpanErase = 1u << 14,  // the same, erasing each disk: not used
};
Q_DECLARE_FLAGS(AddOpts, AddOptsEnum)
Q_DECLARE_OPERATORS_FOR_FLAGS(AddOpts)

// Files whose names end in these suffixes are stored without compression, bit 0 first.
enum AddStoreSuffixEnum : quint32 {
  assGIF = 1u << 0,
  assPNG = 1u << 1,
  assZ = 1u << 2,
  assZIP = 1u << 3,
  assZOO = 1u << 4,
  assARC = 1u << 5,
  assLZH = 1u << 6,
  assARJ = 1u << 7,
  assTAZ = 1u << 8,
  assTGZ = 1u << 9,
  assLHA = 1u << 10,
  assRAR = 1u << 11,
  assACE = 1u << 12,
  assCAB = 1u << 13,
  assGZ = 1u << 14,
  assGZIP = 1u << 15,
  assJAR = 1u << 16,
  assEXE = 1u << 17,
};
Q_DECLARE_FLAGS(StoreSuffixSet, AddStoreSuffixEnum)
Q_DECLARE_OPERATORS_FOR_FLAGS(StoreSuffixSet)

// Number of store suffixes; the default set is every one but the last (assEXE).
constexpr int kStoreSuffixCount = 18;
constexpr StoreSuffixSet kDefaultStoreSuffixes =
    StoreSuffixSet::fromInt((1u << (kStoreSuffixCount - 1)) - 1);

// How the component deletes files: htdAllowUndo moves them to the trash.
enum DeleteOpts { htdFinal, htdAllowUndo };

// The five kinds of packing report.
enum ProgressType {
  ptFileStart,   // a file begins: its name and size
  ptBytesDone,   // the size is how many more bytes of the current file are done
  ptBatchEnd,    // the batch has ended
  ptTotalFiles,  // the size is the number of files of the batch
  ptTotalBytes,  // the size is the number of bytes of the batch
};

}  // namespace ostrune
