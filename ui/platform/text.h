// Conversion between widget text and the core's Windows-1252 bytes (FromAnsi, ToAnsi). A
// character the code page cannot hold becomes '?'.
#pragma once

#include "persistence/qt/ansi_text.h"
