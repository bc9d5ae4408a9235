// A sound module of another version of the interface, which the program must not use.
#include "sound/SoundModuleApi.h"

namespace {

const SoundModuleFunctions kFunctions = {
    SoundModuleVersion + 1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

extern "C" const SoundModuleFunctions* SoundModule(void) {
  return &kFunctions;
}
