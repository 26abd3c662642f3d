// The toolchain reaching up into the check it serves: the check must refuse it.
#pragma once

#include "persistence/file_io.h"
#include "check/check.h"
