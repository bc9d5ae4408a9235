#pragma once

#include <QFlags>

namespace ostrune {

// What a self-extractor does with a file that exists already.
enum class OvrOpts { OvrConfirm, OvrAlways, OvrNever };

// The self-extractor's options, one bit each.
enum SFXOptsEnum : unsigned {
  SFXAskCmdLine = 0x01,        // ask before the command line runs
  SFXAskFiles = 0x02,          // show the list of files to extract
  SFXAutoRun = 0x04,           // extract at once into the suggested folder, without a dialog
  SFXHideOverWriteBox = 0x08,  // hide the overwrite choice
  SFXCheckSize = 0x10,         // check that the program is whole before extracting
  SFXNoSuccessMsg = 0x20,      // no message after a successful extraction
};
Q_DECLARE_FLAGS(SFXOptsSet, SFXOptsEnum)
Q_DECLARE_OPERATORS_FOR_FLAGS(SFXOptsSet)

}  // namespace ostrune
