// An output header that reaches up into the window: the check must refuse it.
#pragma once

#include "ui/wfold1.h"
