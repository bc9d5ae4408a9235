// The library's entry points, as the archive component looks them up by name.
#include <string>
#include <type_traits>
#include <utility>

#include "zipengine/ZipEngine.h"
#include "zipengine/ZipEngineApi.h"

extern "C" {

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL GetZipEngineVersion(void) {
  return ZipEngineVersion;
}

namespace {
// The copy that the next add writes besides the archive; empty for none.
std::string nextMirror;
}  // namespace

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL ZipEngineMirror(const char* path) {
  try {
    nextMirror = path == nullptr ? std::string() : std::string(path);
    return 0;
  } catch (...) {
    return -1;
  }
}

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL ZipEngineExec(void* params) {
  // Asked for one add only.
  std::string mirror = std::exchange(nextMirror, {});
  if (params == nullptr) {
    return 0;
  }
  try {
    ostrune::zipengine::ZipEngine engine;
    engine.setMirror(std::move(mirror));
    return engine.exec(*static_cast<const EngineParams*>(params));
  } catch (...) {
    // Nothing may be thrown into the caller; an add that broke off added nothing.
    return 0;
  }
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&GetZipEngineVersion), GetZipEngineVersionFn>);
static_assert(std::is_same_v<decltype(&ZipEngineExec), ZipEngineExecFn>);
static_assert(std::is_same_v<decltype(&ZipEngineMirror), ZipEngineMirrorFn>);
