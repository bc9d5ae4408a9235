#pragma once

#include <QByteArray>
#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <memory>

namespace ostrune {

// The form in which names are told apart, as the game's Windows file system tells them: the
// letters in one case by Unicode's simple case folding (formats::foldCase), the same in every
// language; every other character as it is written, so that "x", "x." and "x " are three names.
// Two names are the same name exactly when their keys are equal. (A Turkish locale's dotless and
// dotted i change nothing: "I" and "i" are one letter here, as they are to the game.) Finding a
// name on disk drops trailing dots and blanks too, as Windows does; that is the look-up's own
// rule (CaseInsensitivePaths), not a list's.
QString nameKey(QStringView name);

// String comparison by the user locale's collation, the one order every list and the contents
// table use. Case-sensitive for the table sort. Case-insensitive for the shared lists, where
// two texts are equal exactly when their name keys (nameKey) are, whatever the locale; the order
// is the collation's of the keys, and keys that the collation cannot tell apart go by their code
// points, so the order and the equality always agree. Under the C locale (and POSIX) the order
// is that of the code points, of the name keys first in either case setting, so that letter case
// only breaks ties there too.
//
// Texts made only of printable ASCII characters (blank to tilde) are compared without the
// collator where the locale's order of those characters is known to come from each character's
// own weight alone: the C locale and the languages listed in TextCollation.cpp, whose tailorings
// leave ASCII as the root collation has it (no contractions such as Czech "ch" or Danish "aa").
// The weights are read from the collator itself, one character at a time; tests hold the result
// against the collator for every string of up to two characters and many longer ones.
class TextCollation {
 public:
  explicit TextCollation(Qt::CaseSensitivity sensitivity, const QLocale& locale = QLocale());

  // <0, 0 or >0 as a sorts before, equal to or after b.
  int compare(QStringView a, QStringView b) const;
  bool equal(QStringView a, QStringView b) const { return compare(a, b) == 0; }

  Qt::CaseSensitivity caseSensitivity() const { return sensitivity_; }

  // For a text that the weights above cover, a key whose bytes order and equate texts exactly
  // as compare() does: among such texts, comparing keys byte by byte (a key before the longer
  // keys it begins) gives compare()'s sign, and equal keys mean texts that compare equal. Keys
  // hold no zero byte. Returns false, leaving key as it was, for any other text, and for every
  // text when the locale's order is not known.
  bool fastKey(QStringView text, QByteArray& key) const;
  // The same for a Latin-1 text, read without being turned into UTF-16 first, in one pass that
  // writes the key as it goes: on false, key holds no meaning.
  bool fastKey(QLatin1StringView text, QByteArray& key) const;
  // Whether fastKey() gives keys at all.
  bool hasFastKeys() const { return weights_ != nullptr; }

  // Compares two fast keys as their texts compare.
  static int compareKeys(QByteArrayView a, QByteArrayView b);

  // The comparison without the weights: by the collator (of the name keys, when case is
  // ignored).
  int compareFully(QStringView a, QStringView b) const;

 private:
  struct Weights;

  // The weights of the locale's collation, or null where its order is not known.
  std::shared_ptr<const Weights> readWeights(const QLocale& locale) const;

  QCollator collator_;
  Qt::CaseSensitivity sensitivity_;
  bool plainCodePoints_;
  std::shared_ptr<const Weights> weights_;  // null when the locale's order is not known
};

}  // namespace ostrune
