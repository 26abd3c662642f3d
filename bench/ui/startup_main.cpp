// The editor's own start-up, ended as soon as its window has been painted for the first time.
#include <QMainWindow>

#include "app/run_editor.h"
#include "bench/ui/exit_after_paint.h"

int main(int argc, char** argv) {
    return wfold::RunEditor(argc, argv, [](QMainWindow& form) { ExitAfterFirstPaint(form.centralWidget()); });
}
