// Inside the widget layer only: the style the program's widgets are drawn in.
#pragma once

class QStyle;

namespace vcl::internal {

// The style Qt chose for the application (its own pick, or the user's through QT_STYLE_OVERRIDE),
// drawing everything as that style does. Only the icon of the menu bar's extension button is
// read when the button is first drawn instead of when the menu bar is made: reading it makes Qt
// load every image format plugin it has, to ask each whether it reads PNG files, and the button
// shows only when a menu does not fit its window. Call with the QApplication made; the
// application takes the style.
QStyle* NewApplicationStyle();

}  // namespace vcl::internal
