#include "process/DisplayCheck.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace ostrune {
namespace {

// A message of Qt's held while the application object is made.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

std::vector<HeldMessage>& heldMessages() {
  static std::vector<HeldMessage> messages;
  return messages;
}

QtMessageHandler previousHandler = nullptr;

[[noreturn]] void endWithoutDisplay(const QString& why) {
  const QByteArray line =
      QStringLiteral(
          "ostrune: no display found: %1. Ostrune opens a window on the desktop; "
          "ostrune-cli does its work without one.\n")
          .arg(why)
          .toLocal8Bit();
  std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    heldMessages().push_back({type, QByteArray(context.category), text});
    return;
  }
  // What the platform plugin said of the display ("could not connect to display :1") is the
  // reason; the fatal message itself only gives up.
  for (const HeldMessage& held : heldMessages()) {
    if (held.category.startsWith("qt.qpa")) {
      endWithoutDisplay(held.text);
    }
  }
  endWithoutDisplay(QStringLiteral("no window system could be reached"));
}

}  // namespace

void requireDisplay(int argc, char** argv) {
  // Qt's own options name a platform (-platform vnc) or an X display (-display :1), with one dash
  // or two.
  bool named = false;
  for (int i = 1; i + 1 < argc && !named; ++i) {
    const std::string_view argument = argv[i];
    named = argument == "-platform" || argument == "--platform" || argument == "-display" ||
            argument == "--display";
  }
  if (!named && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    endWithoutDisplay(QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set"));
  }
  previousHandler = qInstallMessageHandler(holdMessage);
}

void displayReached() {
  qInstallMessageHandler(previousHandler);
  std::vector<HeldMessage> messages;
  messages.swap(heldMessages());
  for (const HeldMessage& held : messages) {
    const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
    qt_message_output(held.type, context, held.text);
  }
}

}  // namespace ostrune
