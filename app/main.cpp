/*
 * Hands the command line to RunEditor and returns its exit status.
 */
#include "app/run_editor.h"

int main(int argc, char** argv) {
    return wfold::RunEditor(argc, argv);
}
