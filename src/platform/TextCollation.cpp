#include "platform/TextCollation.h"

namespace ostrune {

TextCollation::TextCollation(Qt::CaseSensitivity sensitivity, const QLocale& locale)
    : collator_(locale),
      sensitivity_(sensitivity),
      plainCodePoints_(locale.language() == QLocale::C) {
  collator_.setCaseSensitivity(sensitivity);
  collator_.setNumericMode(false);
  collator_.setIgnorePunctuation(false);
}

int TextCollation::compare(QStringView a, QStringView b) const {
  if (plainCodePoints_) {
    return a.compare(b, sensitivity_);
  }
  return collator_.compare(a, b);
}

}  // namespace ostrune
