#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace ostrune {

class Dialogs;

// Runs one event handler. A failure that the handler does not catch ends it and is shown in
// the general error box; what the handler did before the failure stays done and the caller
// (the event loop) goes on. Returns false when the handler failed.
bool runHandler(Dialogs& dialogs, const std::function<void()>& handler);

// The text shown for an exception caught at a handler's boundary.
QString failureText(const std::exception& failure);

}  // namespace ostrune
