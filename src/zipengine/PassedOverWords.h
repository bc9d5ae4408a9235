#pragma once

// The words for why the engine passed over a file: the engine's message reports say them, and
// the program that reads its records tells them to the user.

#include "zipengine/ZipEngineApi.h"

namespace ostrune::zipengine {

// The words for an EnginePassReason, without a capital or a full stop ("a folder"); null for
// EnginePassUnreadable, whose words are the system's text for the error number, and for a
// reason this header does not know.
constexpr const char* passedOverWords(int32_t reason) {
  switch (reason) {
    case EnginePassOutsideRoot:
      return "the name leads out of the root folder";
    case EnginePassFolder:
      return "a folder";
    case EnginePassNotRegular:
      return "not a regular file";
    case EnginePassLinkLoop:
      return "a link leads back into a folder that holds it";
    case EnginePassChanged:
      return "it changed while it was read";
    default:
      return nullptr;
  }
}

}  // namespace ostrune::zipengine
