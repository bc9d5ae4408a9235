#include "base/TextCollation.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

#include "formats/CaseFolding.h"

namespace ostrune {
namespace {

constexpr char16_t kFirstCovered = 0x20;  // blank
constexpr char16_t kLastCovered = 0x7E;   // tilde
constexpr std::size_t kCovered = kLastCovered - kFirstCovered + 1;

// The languages whose collation orders printable ASCII by each character's own weight, case
// aside: their tailorings add nothing for these characters (no contractions, no letters that
// differ from others only at the second level). Czech, Slovak, Hungarian, Croatian, Danish,
// Norwegian, Lithuanian, Latvian, Welsh and Albanian, among others, are not such languages.
constexpr QLocale::Language kKnownLanguages[] = {
    QLocale::English, QLocale::German,     QLocale::French,  QLocale::Spanish,
    QLocale::Italian, QLocale::Portuguese, QLocale::Dutch,   QLocale::Swedish,
    QLocale::Finnish, QLocale::Polish,     QLocale::Russian,
};

// A text's name key (nameKey()), made on the stack for the length of one comparison. A text of
// ASCII characters without capitals is its own key and is not copied.
class NameKey {
 public:
  explicit NameKey(QStringView text) {
    const bool folded = std::all_of(text.begin(), text.end(), [](QChar c) {
      return c.unicode() < 0x80 && (c.unicode() < u'A' || c.unicode() > u'Z');
    });
    if (folded) {
      view_ = text;
      return;
    }
    appendFolded(text);
    view_ = QStringView(buffer_.constData(), buffer_.size());
  }
  QStringView view() const { return view_; }

 private:
  void appendFolded(QStringView part) {
    for (qsizetype i = 0; i < part.size(); ++i) {
      char32_t c = part.at(i).unicode();
      if (QChar::isHighSurrogate(c) && i + 1 < part.size() && part.at(i + 1).isLowSurrogate()) {
        c = QChar::surrogateToUcs4(char16_t(c), part.at(++i).unicode());
      }
      c = formats::foldCase(c);
      if (QChar::requiresSurrogates(c)) {
        buffer_.append(QChar::highSurrogate(c));
        buffer_.append(QChar::lowSurrogate(c));
      } else {
        buffer_.append(char16_t(c));
      }
    }
  }

  QVarLengthArray<char16_t, 256> buffer_;
  QStringView view_;
};

char16_t codeOf(char c) {
  return static_cast<unsigned char>(c);
}

// The order of two texts' name keys by their code points.
int compareFoldedCodePoints(QStringView a, QStringView b) {
  return NameKey(a).view().compare(NameKey(b).view());
}

// Whether the weights cover text: printable ASCII only.
bool covered(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() >= kFirstCovered && c.unicode() <= kLastCovered;
  });
}

}  // namespace

QString nameKey(QStringView name) {
  return NameKey(name).view().toString();
}

// Each covered character's weight: a primary one that orders the characters with case ignored
// (upper and lower case of a letter share it), and, for a case-sensitive comparison by the
// collator, a tertiary one that orders the characters of one primary weight. The collator
// compares the primary weights of the whole texts first (a text before the longer texts it
// begins) and the tertiary ones only when those are equal; under the C locale there is one level.
// Weights start at 2, so keys hold no zero byte and 1 separates the levels.
struct TextCollation::Weights {
  std::array<quint8, kCovered> primary{};
  std::array<quint8, kCovered> tertiary{};
  bool twoLevels = false;

  quint8 primaryOf(QChar c) const { return primary[c.unicode() - kFirstCovered]; }
  quint8 tertiaryOf(QChar c) const { return tertiary[c.unicode() - kFirstCovered]; }

  int compare(QStringView a, QStringView b) const {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
      const int wa = primaryOf(a[i]);
      const int wb = primaryOf(b[i]);
      if (wa != wb) {
        return wa < wb ? -1 : 1;
      }
    }
    if (a.size() != b.size()) {
      return a.size() < b.size() ? -1 : 1;
    }
    if (twoLevels) {
      for (qsizetype i = 0; i < n; ++i) {
        const int wa = tertiaryOf(a[i]);
        const int wb = tertiaryOf(b[i]);
        if (wa != wb) {
          return wa < wb ? -1 : 1;
        }
      }
    }
    return 0;
  }

  void keyOf(QStringView text, QByteArray& key) const {
    const qsizetype n = text.size();
    key.resize(twoLevels ? 2 * n + 1 : n);
    char* out = key.data();
    for (const QChar c : text) {
      *out++ = static_cast<char>(primaryOf(c));
    }
    if (twoLevels) {
      *out++ = 1;
      for (const QChar c : text) {
        *out++ = static_cast<char>(tertiaryOf(c));
      }
    }
  }

  using Comparison = std::function<int(QStringView, QStringView)>;

  // Reads the weights from the comparisons themselves: sameClass tells which characters share a
  // primary weight and in what order the classes come; full orders the members of a class.
  static std::shared_ptr<const Weights> read(const Comparison& sameClass, const Comparison& full,
                                             bool twoLevels) {
    auto weights = std::make_shared<Weights>();
    weights->twoLevels = twoLevels;
    std::array<QString, kCovered> texts;
    std::array<std::size_t, kCovered> order{};
    for (std::size_t i = 0; i < kCovered; ++i) {
      texts[i] = QString(QChar(static_cast<char16_t>(kFirstCovered + i)));
      order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return sameClass(texts[a], texts[b]) < 0;
    });
    int rank = 1;
    for (std::size_t i = 0; i < kCovered; ++i) {
      if (i == 0 || sameClass(texts[order[i - 1]], texts[order[i]]) != 0) {
        ++rank;
      }
      weights->primary[order[i]] = static_cast<quint8>(rank);
    }
    for (std::size_t first = 0; first < kCovered;) {
      std::size_t last = first + 1;
      while (last < kCovered && weights->primary[order[last]] == weights->primary[order[first]]) {
        ++last;
      }
      std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first),
                       order.begin() + static_cast<std::ptrdiff_t>(last),
                       [&](std::size_t a, std::size_t b) { return full(texts[a], texts[b]) < 0; });
      int tertiary = 1;
      for (std::size_t i = first; i < last; ++i) {
        if (i == first || full(texts[order[i - 1]], texts[order[i]]) != 0) {
          ++tertiary;
        }
        weights->tertiary[order[i]] = static_cast<quint8>(twoLevels ? tertiary : 2);
      }
      first = last;
    }
    // A collator that did not come up as its locale has it (it then compares code points)
    // would not fit the model; a few texts that tell the levels apart show it.
    static const char16_t* const probes[] = {u"ab",  u"Ab",  u"aB", u"b", u"B",  u"a b",
                                             u"a-b", u"a_b", u"a",  u"A", u"ba", u"aa"};
    for (const char16_t* a : probes) {
      for (const char16_t* b : probes) {
        if (weights->compare(a, b) != std::clamp(full(a, b), -1, 1)) {
          return nullptr;
        }
      }
    }
    return weights;
  }
};

TextCollation::TextCollation(Qt::CaseSensitivity sensitivity, const QLocale& locale)
    : collator_(locale),
      sensitivity_(sensitivity),
      plainCodePoints_(locale.language() == QLocale::C) {
  collator_.setCaseSensitivity(sensitivity);
  collator_.setNumericMode(false);
  collator_.setIgnorePunctuation(false);

  // Every list makes its own collation, and reading the weights asks the collator some
  // thousand times: they are read once for each locale and case setting.
  static std::mutex mutex;
  // (The C locale's BCP 47 name is English's: the language tells them apart.)
  static std::map<std::tuple<QLocale::Language, QString, Qt::CaseSensitivity>,
                  std::shared_ptr<const Weights>>
      read;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto key = std::make_tuple(locale.language(), locale.bcp47Name(), sensitivity);
  if (const auto known = read.find(key); known != read.end()) {
    weights_ = known->second;
    return;
  }
  weights_ = readWeights(locale);
  read.emplace(key, weights_);
}

std::shared_ptr<const TextCollation::Weights> TextCollation::readWeights(
    const QLocale& locale) const {
  const auto full = [this](QStringView a, QStringView b) { return compareFully(a, b); };
  if (plainCodePoints_) {
    if (sensitivity_ == Qt::CaseInsensitive) {
      return Weights::read(full, full, false);
    }
    return Weights::read(compareFoldedCodePoints, full, true);
  }
  if (std::find(std::begin(kKnownLanguages), std::end(kKnownLanguages), locale.language()) ==
      std::end(kKnownLanguages)) {
    return nullptr;
  }
  if (sensitivity_ == Qt::CaseInsensitive) {
    return Weights::read(full, full, false);
  }
  QCollator ignoringCase(locale);
  ignoringCase.setCaseSensitivity(Qt::CaseInsensitive);
  ignoringCase.setNumericMode(false);
  ignoringCase.setIgnorePunctuation(false);
  return Weights::read([&](QStringView a, QStringView b) { return ignoringCase.compare(a, b); },
                       full, true);
}

int TextCollation::compareFully(QStringView a, QStringView b) const {
  if (sensitivity_ == Qt::CaseSensitive) {
    if (!plainCodePoints_) {
      return collator_.compare(a, b);
    }
    // Without a language the letters still sort without regard to case, as a collator sorts
    // them: letter case only breaks the ties.
    if (const int c = compareFoldedCodePoints(a, b); c != 0) {
      return c;
    }
    return a.compare(b);
  }
  // Whether two names are one is not the locale's to say; only their order is.
  const NameKey keyA(a);
  const NameKey keyB(b);
  if (!plainCodePoints_) {
    if (const int c = collator_.compare(keyA.view(), keyB.view()); c != 0) {
      return c;
    }
  }
  return keyA.view().compare(keyB.view());
}

int TextCollation::compare(QStringView a, QStringView b) const {
  if (weights_ && covered(a) && covered(b)) {
    return weights_->compare(a, b);
  }
  return compareFully(a, b);
}

bool TextCollation::fastKey(QStringView text, QByteArray& key) const {
  if (!weights_ || !covered(text)) {
    return false;
  }
  weights_->keyOf(text, key);
  return true;
}

bool TextCollation::fastKey(QLatin1StringView text, QByteArray& key) const {
  if (!weights_) {
    return false;
  }
  // One pass both tests the characters and writes their primary weights.
  const qsizetype n = text.size();
  const bool twoLevels = weights_->twoLevels;
  key.resize(twoLevels ? 2 * n + 1 : n);
  char* const out = key.data();
  const char* const in = text.data();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t code = codeOf(in[i]);
    if (code < kFirstCovered || code > kLastCovered) {
      return false;
    }
    out[i] = static_cast<char>(weights_->primary[code - kFirstCovered]);
  }
  if (twoLevels) {
    out[n] = 1;
    for (qsizetype i = 0; i < n; ++i) {
      out[n + 1 + i] = static_cast<char>(weights_->tertiary[codeOf(in[i]) - kFirstCovered]);
    }
  }
  return true;
}

int TextCollation::compareKeys(QByteArrayView a, QByteArrayView b) {
  const qsizetype n = std::min(a.size(), b.size());
  if (n > 0) {
    if (const int c = std::memcmp(a.data(), b.data(), static_cast<size_t>(n)); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace ostrune
