// The library's entry points, as the archive component looks them up by name.
#include <cstddef>
#include <type_traits>

#include "zipengine/ZipEngine.h"
#include "zipengine/ZipEngineApi.h"

extern "C" {

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL GetZipEngineVersion(void) {
  return ZipEngineVersion;
}

namespace {
int32_t exec(void* params, const char* mirror, EnginePassedOverFn passedOver = nullptr) {
  if (params == nullptr) {
    return 0;
  }
  try {
    ostrune::zipengine::ZipEngine engine;
    if (mirror != nullptr) {
      engine.setMirror(mirror);
    }
    engine.setPassedOver(passedOver);
    return engine.exec(*static_cast<const EngineParams*>(params));
  } catch (...) {
    // Nothing may be thrown into the caller; an add that broke off added nothing.
    return 0;
  }
}
}  // namespace

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL ZipEngineExec(void* params) {
  return exec(params, nullptr);
}

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL ZipEngineExecMirrored(void* params, const char* mirror) {
  return exec(params, mirror);
}

ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL ZipEngineExecEx(void* params,
                                                        const EngineExecExtras* extras) {
  // The fields of a caller's smaller (older) extras that it does not have are taken as null.
  const auto has = [extras](std::size_t end) { return extras != nullptr && extras->size >= end; };
  return exec(
      params,
      has(offsetof(EngineExecExtras, mirror) + sizeof(extras->mirror)) ? extras->mirror : nullptr,
      has(offsetof(EngineExecExtras, passedOver) + sizeof(extras->passedOver)) ? extras->passedOver
                                                                               : nullptr);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&GetZipEngineVersion), GetZipEngineVersionFn>);
static_assert(std::is_same_v<decltype(&ZipEngineExec), ZipEngineExecFn>);
static_assert(std::is_same_v<decltype(&ZipEngineExecMirrored), ZipEngineExecMirroredFn>);
static_assert(std::is_same_v<decltype(&ZipEngineExecEx), ZipEngineExecExFn>);
