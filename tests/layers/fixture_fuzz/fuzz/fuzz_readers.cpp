// The fuzz target reaching into the window, which its build does not have: the check must refuse it.
#include "output/output_plan.h"
#include "ui/wfold1.h"
