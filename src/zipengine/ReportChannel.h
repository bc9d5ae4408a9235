#pragma once

#include <cstdint>
#include <string_view>

#include "zipengine/ZipEngineApi.h"

namespace ostrune::zipengine {

// The engine's reports to the caller's callback. Every report is sent on the thread that called
// the engine. Once the callback has answered -1 the channel remembers it, so that every later
// step can see that the caller asked the engine to stop.
class ReportChannel {
 public:
  ReportChannel(EngineCallbackFn callback, void* component);

  // Sends one report; size is capped at the largest 32-bit value, text is cut to fit (at a
  // character boundary). False when the caller has asked to stop, at this or an earlier report.
  bool send(EngineAction action, std::uint64_t size, std::string_view text = {},
            std::int32_t code = 0);
  bool message(EngineMessageCode code, std::string_view text) {
    return send(EngineActionMessage, 0, text, code);
  }

  bool stopRequested() const { return stopRequested_; }

 private:
  EngineCallbackFn callback_;
  void* component_;
  bool stopRequested_ = false;
};

}  // namespace ostrune::zipengine
