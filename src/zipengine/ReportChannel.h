#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zipengine/ZipEngineApi.h"

namespace ostrune::zipengine {

// What a file specification named that the add passes over, and why.
struct PassedOver {
  EngineMessageCode kind = EngineMessageNotFound;
  EnginePassReason reason = EnginePassNotFound;
  int systemError = 0;          // the system's error number, 0 for none
  std::int32_t specIndex = -1;  // the file specification it came from; -1 for none
  std::string path;             // as the file specification gave it, or below it
  int detail = 0;               // EnginePassedOver::detail
};

// What name, of the file specification specIndex, is passed over for reason, of the kind that tells
// it in words.
PassedOver passedOverFile(EnginePassReason reason, std::string name, int systemError,
                          std::int32_t specIndex, int detail = 0);

// The engine's reports to the caller's callback. Every report is sent on the thread that called
// the engine. Once the callback has answered -1 the channel remembers it, so that every later
// step can see that the caller asked the engine to stop.
class ReportChannel {
 public:
  // passedOver, when not null, receives what the add passes over instead of message reports.
  ReportChannel(EngineCallbackFn callback, void* component,
                EnginePassedOverFn passedOver = nullptr);

  // Sends one report; size is capped at the largest 32-bit value, text is cut to fit (at a
  // character boundary). False when the caller has asked to stop, at this or an earlier report.
  bool send(EngineAction action, std::uint64_t size, std::string_view text = {},
            std::int32_t code = 0);
  bool message(EngineMessageCode code, std::string_view text) {
    return send(EngineActionMessage, 0, text, code);
  }
  // Tells of something passed over: as a record, whole, to the caller that takes records, and
  // otherwise in the words of a message report ('Passed over "name": reason.').
  bool passOver(const PassedOver& what);
  // The words of that message report.
  static std::string passedOverText(const PassedOver& what);

  bool stopRequested() const { return stopRequested_; }

 private:
  EngineCallbackFn callback_;
  void* component_;
  EnginePassedOverFn passedOver_;
  bool stopRequested_ = false;
};

}  // namespace ostrune::zipengine
