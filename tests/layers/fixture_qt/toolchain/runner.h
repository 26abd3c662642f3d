// A process runner built on Qt below the window: the check must refuse it.
#pragma once

#include <QProcess>
