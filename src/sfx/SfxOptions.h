#pragma once

#include <QFlags>
#include <QtGlobal>

namespace ostrune {

// The self-extractor options, bit 0 first.
enum SFXOptsEnum : quint8 {
  SFXAskCmdLine = 1u << 0,
  SFXAskFiles = 1u << 1,
  SFXAutoRun = 1u << 2,
  SFXHideOverWriteBox = 1u << 3,
  SFXCheckSize = 1u << 4,
  SFXNoSuccessMsg = 1u << 5,
};
Q_DECLARE_FLAGS(SFXOpts, SFXOptsEnum)
Q_DECLARE_OPERATORS_FOR_FLAGS(SFXOpts)

// What the self-extractor does with a file that exists already.
enum OvrOpts { OvrConfirm, OvrAlways, OvrNever };

}  // namespace ostrune
