// wfoldc reaching into the window: the check must refuse it.
#include "ui/wfold1.h"
