#pragma once

#include <QProxyStyle>

namespace ostrune {

// The application's style with its standard icons (the menu bar's extension arrow, the message
// boxes' and file dialogs' pictures) decoded when they are first drawn, not when a widget asks
// for them. Qt decodes them from PNG files with a reader that asks each of its image plugins
// first, and so loads them all; a menu bar asks for its extension arrow when it is made, which
// would load them before the main window is first painted, for an arrow seldom shown. The look is
// the default style's in every other way.
class DeferredIconStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                     const QWidget* widget) const override;
};

}  // namespace ostrune
