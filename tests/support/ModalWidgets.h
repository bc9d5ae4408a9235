#pragma once

#include <functional>

class QWidget;

namespace ostrune::test {

// Runs action on the next modal widget that becomes active (a dialog that exec() shows), from
// the event loop of that dialog. Call it before the code that opens the dialog. Fails the test
// when no modal widget appears within a few seconds.
void onNextModal(std::function<void(QWidget*)> action);

}  // namespace ostrune::test
