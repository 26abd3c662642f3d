// Wrenfold: the editor's program. Sets the application's title, creates the main window (whose
// constructor runs FormCreate), shows it and runs the event loop; the window's destructor runs
// FormDestroy. The program takes no arguments of its own.
#include <QApplication>
#include <QIcon>
#include <clocale>

#include "persistence/qt/qsettings_key.h"
#include "ui/platform/platform_qt.h"
#include "ui/wfold1.h"
#ifdef WFOLD_STARTUP_BENCH
#include <QTimer>
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");  // the clock text follows the user's LC_TIME
    QApplication::setApplicationName(QStringLiteral("wfold"));
    QApplication::setApplicationDisplayName(wfold::kApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("wfold"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/wfold/wfold.png")));

    wfold::ProductionPlatform production;
    wfold::Platform platform = production.Get();
    platform.registryKey = wfold::QSettingsKeyFactory();

    int result = 0;
    {
        wfold::TWfoldForm form(platform);
        form.show();
#ifdef WFOLD_STARTUP_BENCH
        // The start-up benchmark's build: leave as soon as the shown window has been painted.
        QTimer::singleShot(0, &form, [&form] { form.close(); });
#endif
        result = QApplication::exec();
    }
    return result;
}
