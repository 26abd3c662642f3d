/*
 * Turns form measurements given for 120 dpi into the pixels of the current display, and works out
 * fonts, frame sizes and centred positions from them. Rectangles, placements and font heights pass
 * through the single-value Scale120, which asks LogicalDpi anew on each call, so nothing is cached
 * here.
 */
#include "ui/platform/geometry.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace wfold {

double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

// At 96 dpi, 7 gives 5.6 and so 6, while 100 gives 80.
int Scale120(int px120) { return static_cast<int>(std::lround(px120 * LogicalDpi() / 120.0)); }

QRect Scale120(int left, int top, int width, int height) {
    return QRect(Scale120(left), Scale120(top), Scale120(width), Scale120(height));
}

void Place120(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(Scale120(left, top, width, height));
}

QFont FormFont(int pixelHeight120, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The layouts' label widths fit the metrics of the classic 8-point dialog face (MS Sans Serif,
    // close to Arial's); the first installed face with those metrics, else the system face.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Helvetica"), font.family()});
    // QFont refuses a pixel size of 0, which a small height could round to.
    font.setPixelSize(std::max(1, Scale120(pixelHeight120)));
    font.setBold(bold);
    return font;
}

QMargins FrameMargins(const QWidget* window) {
    const auto marginsOf = [](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    };
    // Until the window is framed, frameGeometry() equals geometry() and the four differences are
    // 0.
    if (const QMargins own = marginsOf(window); !own.isNull()) return own;
    const QWidget* parent = window->parentWidget();
    if (parent && parent->window()->isVisible()) return marginsOf(parent->window());
    return {};
}

// An area 101 wide and a frame 50 wide leave 51, so the left gap is 25.
QPoint CentredOn(const QRect& area, const QSize& outer) {
    return area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
}

}  // namespace wfold
