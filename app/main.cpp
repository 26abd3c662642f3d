// Wrenfold: the editor's program. Sets the application's title, creates the main window (whose
// constructor runs FormCreate), shows it and runs the event loop; the window's destructor runs
// FormDestroy. The program takes no arguments of its own.
#include <QApplication>
#include <QIcon>
#include <clocale>

#include "ui/platform/platform_qt.h"
#include "ui/wfold1.h"
#ifdef WFOLD_STARTUP_BENCH
#include "bench/ui/exit_after_paint.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");  // the clock text follows the user's LC_TIME
    // The application's title "Wrenfold 0.99 Beta" captions the message boxes (QtDialogs) and names
    // the program in the desktop entry; it is not set as Qt's display name, which would be appended
    // to the window caption "Wrenfold 1.0".
    QApplication::setApplicationName(QStringLiteral("wfold"));
    QGuiApplication::setDesktopFileName(QStringLiteral("wfold"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/wfold/wfold.png")));

    wfold::ProductionPlatform production;
    wfold::Platform platform = production.Get();

    int result = 0;
    {
        wfold::TWfoldForm form(platform);
        form.show();
#ifdef WFOLD_STARTUP_BENCH
        ExitAfterFirstPaint(form.centralWidget());  // the start-up benchmark's build
#endif
        result = QApplication::exec();
    }
    return result;
}
