/*
 * Turns the program's arguments into an action with a file name or an error text, supplies the
 * usage, help and version texts, and opens the named file in the editor window. Parsing looks at
 * the strings alone and never at the disk; whether the file exists is tested when it is opened.
 */
#include "ui/command_line.h"

#include <QDir>
#include <QFileInfo>

#include "ui/wfold1.h"

#ifndef WFOLD_VERSION
#error "WFOLD_VERSION is set by the build from the project's version"
#endif

namespace wfold {

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine result;
    bool optionsEnded = false;
    QStringList files;
    for (const QString& arg : arguments) {
        // A lone "-" and an empty argument are too short to be options and count as files. After
        // "--" everything does, so "-- -x.cpt" names the file "-x.cpt".
        if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            if (arg == QLatin1String("--")) {
                optionsEnded = true;
            } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
                // Returns at once, so the first deciding option wins: "a b --help" shows the help
                // in spite of the two files, while "--bad --help" is a usage error.
                return {CommandLine::ShowHelp, {}, {}};
            } else if (arg == QLatin1String("--version")) {
                return {CommandLine::ShowVersion, {}, {}};
            } else {
                return {CommandLine::UsageError, {}, QStringLiteral("unknown option '%1'").arg(arg)};
            }
            continue;
        }
        files.append(arg);
    }
    if (files.size() > 1) return {CommandLine::UsageError, {}, QStringLiteral("more than one file given")};
    if (files.size() == 1) {
        if (files.front().isEmpty()) return {CommandLine::UsageError, {}, QStringLiteral("empty file name")};
        result.file = files.front();
    }
    // The action is still Run here, and the file is empty when none was given.
    return result;
}

QString CommandLineUsage() {
    return QStringLiteral("usage: wfold [FILE.cpt]");
}

QString CommandLineHelp() {
    return CommandLineUsage() +
           QStringLiteral(
               "\n\n"
               "Opens the component editor; with FILE.cpt, opens that component file as\n"
               "File > Open does.\n\n"
               "  --help     show this text and exit\n"
               "  --version  show the version and exit\n\n"
               "See also wfoldc(1), which writes the unit of a component file without a window.\n");
}

QString VersionText() {
    // The literals are joined at compile time, so the macro must expand to a quoted string.
    return QStringLiteral("wfold " WFOLD_VERSION);
}

void OpenFromCommandLine(TWfoldForm& form, const QString& path) {
    form.RunCommand([&] {
        const QFileInfo info(path);
        // False for a folder as well as for a missing path; the return below leaves just the
        // lambda.
        if (!info.isFile()) {
            // The open dialog's own refusal of a name that is not an existing file.
            form.ShowMessage(
                path + QStringLiteral("\nFile not found.\nPlease verify the correct file name was given."));
            return;
        }
        // The path is made absolute and then tidied: "../x/a.cpt" from /home/u becomes
        // /home/x/a.cpt.
        form.OpenComponentFile(QDir::cleanPath(info.absoluteFilePath()));
    });
}

}  // namespace wfold
