// Form geometry is given in pixels for a 120-dpi display and scaled by the screen's logical dpi
// when a form is created.
#pragma once

#include <QFont>
#include <QMargins>
#include <QRect>

class QWidget;

namespace wfold {

// The screen's logical dpi (the primary screen's; 96 when there is none).
double LogicalDpi();
// px120 * dpi / 120, rounded to the nearest pixel.
int Scale120(int px120);
QRect Scale120(int left, int top, int width, int height);
// Places a widget at a rectangle given in 120-dpi pixels.
void Place120(QWidget* widget, int left, int top, int width, int height);
// The forms' font: the system's sans-serif face at a character height given in 120-dpi pixels.
QFont FormFont(int pixelHeight120, bool bold = false);

// What the window frame (title bar, borders) adds around a window's client area: its own margins
// once the desktop has framed it, before that those of the visible window it belongs to.
QMargins FrameMargins(const QWidget* window);
// The top-left corner of a frame of size `outer` centred on `area`: each gap is half of the room
// that is left, the remainder dropped.
QPoint CentredOn(const QRect& area, const QSize& outer);

}  // namespace wfold
