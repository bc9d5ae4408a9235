#include "process/AppInfo.h"

namespace ostrune {

QString applicationVersion() {
  return QStringLiteral(OSTRUNE_VERSION);
}

QString applicationId() {
  return QStringLiteral(OSTRUNE_APP_ID);
}

}  // namespace ostrune
