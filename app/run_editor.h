// Wrenfold: the editor's program. Reads its command line (--help and --version answer without a
// window), sets the application's title, creates the main window (whose constructor runs
// FormCreate), shows it, opens the component file named on the command line, if any, and runs the
// event loop; the window's destructor runs FormDestroy.
#pragma once

#include <QMainWindow>
#include <functional>

namespace wfold {

// The program's exit status. `shown`, when given, is called with the main window once it is shown.
int RunEditor(int argc, char** argv, const std::function<void(QMainWindow&)>& shown = {});

}  // namespace wfold
