#pragma once

#include <windows.h>

#include <string>

#include "core/Extractor.h"

namespace ostrune::sfx {

// Asks whether the file of the given name (as the user reads it) that exists already is to be
// replaced: Yes, Yes to All, No, No to All, or Cancel (also the window's close button).
OverwriteAnswer askOverwrite(HINSTANCE instance, HWND owner, const std::wstring& name);

}  // namespace ostrune::sfx
