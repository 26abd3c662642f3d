// The smallest Qt Widgets program with a main window: the yardstick for wfold's start-up. Like
// wfold's benchmark build, it ends right after its window was first painted.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "bench/ui/exit_after_paint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    window.show();
    ExitAfterFirstPaint(window.centralWidget());
    return QApplication::exec();
}
