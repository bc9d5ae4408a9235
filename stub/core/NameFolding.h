#pragma once

#include <string>
#include <string_view>

namespace ostrune::sfx {

// A file name (UTF-8) with its letter case folded, so that two names that Windows takes for one
// file (Readme.txt and README.TXT, Ärger and ärger) give the same text. The one place where the
// stub folds letter case, to be served by the program's shared folding of file names once the
// stub can reach it. Bytes that are not UTF-8 stay as they are.
std::string foldedName(std::string_view name);

}  // namespace ostrune::sfx
