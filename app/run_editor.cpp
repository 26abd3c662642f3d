#include "app/run_editor.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <clocale>
#include <cstdio>

#include "ui/command_line.h"
#include "ui/platform/platform_qt.h"
#include "ui/wfold1.h"

namespace wfold {

int RunEditor(int argc, char** argv, const std::function<void(QMainWindow&)>& shown) {
    std::setlocale(LC_ALL, "");  // the clock text follows the user's LC_TIME

    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QFile::decodeName(argv[i]));
    const wfold::CommandLine commandLine = wfold::ParseCommandLine(arguments);
    switch (commandLine.action) {
        case wfold::CommandLine::ShowHelp:
            std::fputs(wfold::CommandLineHelp().toLocal8Bit().constData(), stdout);
            return 0;
        case wfold::CommandLine::ShowVersion:
            std::printf("%s\n", wfold::VersionText().toLocal8Bit().constData());
            return 0;
        case wfold::CommandLine::UsageError:
            std::fprintf(stderr, "wfold: %s\n%s\n", commandLine.error.toLocal8Bit().constData(),
                         wfold::CommandLineUsage().toLocal8Bit().constData());
            return 2;
        case wfold::CommandLine::Run:
            break;
    }

    // Qt is given the program's name only: every argument was read above.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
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
        if (shown) shown(form);
        if (!commandLine.file.isEmpty()) wfold::OpenFromCommandLine(form, commandLine.file);
        result = QApplication::exec();
    }
    return result;
}

}  // namespace wfold
