// The editor's command line: `wfold [FILE.cpt]`, `wfold --help`, `wfold --version`.
//
// It is read before the application object exists, so --help and --version answer without a
// display; Qt is handed no argument of it. The file named on it is opened once the window is up,
// through the window's own Open.
#pragma once

#include <QString>
#include <QStringList>

namespace wfold {

class TWfoldForm;

struct CommandLine {
    enum Action { Run, ShowHelp, ShowVersion, UsageError };
    Action action = Run;
    QString file;   // Run: the component file to open, empty for none
    QString error;  // UsageError: what was wrong, for standard error
};

// The arguments after the program's name. "--" ends the options; at most one file.
CommandLine ParseCommandLine(const QStringList& arguments);

QString CommandLineUsage();  // "usage: wfold [FILE.cpt]"
QString CommandLineHelp();   // the --help text, ending in a line end
QString VersionText();       // "wfold <version>"

// Opens `path` as File > Open does once the user has chosen it in the open dialog: a relative path
// is taken from the working folder. A path that names no file is refused as the open dialog
// refuses it, with a message box, and the window stays as it was.
void OpenFromCommandLine(TWfoldForm& form, const QString& path);

}  // namespace wfold
