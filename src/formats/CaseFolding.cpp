#include "formats/CaseFolding.h"

#include <algorithm>
#include <iterator>

#include "formats/CaseFoldingTable.h"
#include "formats/TextEncoding.h"

namespace ostrune::formats {

char32_t foldCase(char32_t c) {
  if (c < 0x80) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
  }
  using casefolding::kRuns;
  // The last run that begins at or before c.
  const auto after =
      std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                       [](char32_t code, const casefolding::Run& run) { return code < run.first; });
  if (after == std::begin(kRuns)) {
    return c;
  }
  const casefolding::Run& run = *std::prev(after);
  const char32_t offset = c - run.first;
  if (offset % run.stride != 0 || offset / run.stride >= run.count) {
    return c;
  }
  return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta);
}

std::string foldCaseUtf8(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = decodeUtf8(text, i);
    if (c.length == 0) {
      folded += text[i++];
      continue;
    }
    appendUtf8(folded, foldCase(c.codePoint));
    i += c.length;
  }
  return folded;
}

}  // namespace ostrune::formats
