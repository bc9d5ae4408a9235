#pragma once

#include <string>
#include <string_view>

namespace ostrune::formats {

// The one case in which names are told apart, as the game's file system tells them: Unicode's
// simple case folding, one character to one, the same in every language and whatever the
// process's locale ("ſ" is "s", final "ς" is "σ", Cherokee's small letters are its capitals).
// Letters that have no simple folding stay as they are: the dotted capital "İ" and the dotless
// "ı" are letters of their own, not "i", as Windows' own table of capitals keeps them apart.
char32_t foldCase(char32_t c);

// A UTF-8 text with each character folded; bytes that are not UTF-8 stay as they are.
std::string foldCaseUtf8(std::string_view text);

}  // namespace ostrune::formats
