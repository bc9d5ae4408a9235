// The library's two entry points, as the archive component looks them up by name.
#include <type_traits>

#include "zipengine/ZipEngine.h"
#include "zipengine/ZipEngineApi.h"

extern "C" {

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL GetZipEngineVersion(void) {
  return ZipEngineVersion;
}

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL ZipEngineExec(void* params) {
  if (params == nullptr) {
    return 0;
  }
  try {
    return ostrune::zipengine::ZipEngine().exec(*static_cast<const EngineParams*>(params));
  } catch (...) {
    // Nothing may be thrown into the caller; an add that broke off added nothing.
    return 0;
  }
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&GetZipEngineVersion), GetZipEngineVersionFn>);
static_assert(std::is_same_v<decltype(&ZipEngineExec), ZipEngineExecFn>);
