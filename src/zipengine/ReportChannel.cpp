#include "zipengine/ReportChannel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "formats/WindowsName.h"
#include "zipengine/PassedOverWords.h"

namespace ostrune::zipengine {

ReportChannel::ReportChannel(EngineCallbackFn callback, void* component,
                             EnginePassedOverFn passedOver)
    : callback_(callback), component_(component), passedOver_(passedOver) {}

namespace {

// The length of text cut to at most limit bytes without splitting a UTF-8 sequence.
std::size_t cutLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return text.size();
  }
  std::size_t length = limit;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    --length;
  }
  return length;
}

// The kind of message report that tells of what is passed over for reason.
EngineMessageCode kindOf(EnginePassReason reason) {
  switch (reason) {
    case EnginePassNotFound:
      return EngineMessageNotFound;
    case EnginePassOutsideRoot:
      return EngineMessageOutsideRoot;
    case EnginePassFolder:
    case EnginePassNotRegular:
    case EnginePassLinkLoop:
      return EngineMessageNotRegular;
    case EnginePassChanged:
      return EngineMessageChanged;
    case EnginePassWindowsName:
      return EngineMessageWindowsName;
    case EnginePassUnreadable:
      break;
  }
  return EngineMessageUnreadable;
}

}  // namespace

PassedOver passedOverFile(EnginePassReason reason, std::string name, int systemError,
                          std::int32_t specIndex, int detail) {
  return {kindOf(reason), reason, systemError, specIndex, std::move(name), detail};
}

bool ReportChannel::send(EngineAction action, std::uint64_t size, std::string_view text,
                         std::int32_t code) {
  if (callback_ == nullptr) {
    return !stopRequested_;
  }
  EngineReport report{};
  report.component = component_;
  report.fromAdd = 1;
  report.action = action;
  report.errorCode = code;
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  report.size = static_cast<std::int32_t>(std::min(size, largest));
  const std::size_t length = cutLength(text, sizeof report.text - 1);
  if (length > 0) {
    std::memcpy(report.text, text.data(), length);
  }
  report.text[length] = '\0';
  if (callback_(&report) == -1) {
    stopRequested_ = true;
  }
  return !stopRequested_;
}

std::string ReportChannel::passedOverText(const PassedOver& what) {
  if (what.kind == EngineMessageNotFound) {
    return "Not found: \"" + what.path + "\".";
  }
  const char* words = passedOverWords(what.reason);
  const std::string why =
      words != nullptr ? std::string(words)
      : what.reason == EnginePassWindowsName
          ? formats::windowsNameLeftOutReason(static_cast<formats::WindowsNameFault>(what.detail))
          : std::system_category().message(what.systemError);
  return "Passed over \"" + what.path + "\": " + why + ".";
}

bool ReportChannel::passOver(const PassedOver& what) {
  if (passedOver_ == nullptr) {
    return message(what.kind, passedOverText(what));
  }
  EnginePassedOver record{};
  record.component = component_;
  record.kind = what.kind;
  record.reason = what.reason;
  record.systemError = what.systemError;
  record.specIndex = what.specIndex;
  record.detail = what.detail;
  record.path = what.path.data();
  record.pathLength = what.path.size();
  if (passedOver_(&record) == -1) {
    stopRequested_ = true;
  }
  return !stopRequested_;
}

}  // namespace ostrune::zipengine
