#pragma once

#include <QCollator>
#include <QLocale>
#include <QStringView>

namespace ostrune {

// String comparison by the user locale's collation, the one order every list and the contents
// table use. Case-insensitive for the shared lists, case-sensitive for the table sort. Under the
// C locale the comparison falls back to code points, still honouring the case setting.
class TextCollation {
 public:
  explicit TextCollation(Qt::CaseSensitivity sensitivity, const QLocale& locale = QLocale());

  // <0, 0 or >0 as a sorts before, equal to or after b.
  int compare(QStringView a, QStringView b) const;
  bool equal(QStringView a, QStringView b) const { return compare(a, b) == 0; }

  Qt::CaseSensitivity caseSensitivity() const { return sensitivity_; }

 private:
  QCollator collator_;
  Qt::CaseSensitivity sensitivity_;
  bool plainCodePoints_;
};

}  // namespace ostrune
