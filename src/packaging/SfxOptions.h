#pragma once

#include <QFlags>
#include <QtGlobal>

namespace ostrune {

// The self-extractor options, bit 0 first.
enum SFXOptsEnum : quint8 {
  SFXAskCmdLine = 1u << 0,        // ask before the command line runs
  SFXAskFiles = 1u << 1,          // show the list of files to extract
  SFXAutoRun = 1u << 2,           // extract at once into the suggested folder, without a dialog
  SFXHideOverWriteBox = 1u << 3,  // hide the overwrite choice
  SFXCheckSize = 1u << 4,         // check that the program is whole before extracting
  SFXNoSuccessMsg = 1u << 5,      // no message after a successful extraction
};
Q_DECLARE_FLAGS(SFXOpts, SFXOptsEnum)
Q_DECLARE_OPERATORS_FOR_FLAGS(SFXOpts)

// What the self-extractor does with a file that exists already.
enum OvrOpts { OvrConfirm, OvrAlways, OvrNever };

}  // namespace ostrune
