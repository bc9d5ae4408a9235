#pragma once

#include <string>
#include <string_view>

namespace ostrune::sfx {

// A text that holds names from the archive, as a message shows it (UTF-8): its control
// characters (line breaks among them) as \xHH, and the line and paragraph separators and the
// characters that reorder text (the bidirectional controls and marks) as \uHHHH, so that a
// hostile name stays on its line and cannot make the message around it read as something else.
std::string withControlsEscaped(std::string_view text);

}  // namespace ostrune::sfx
