// A Qt header by its module path below the window: the check must refuse it.
#include <string>
#include <QtCore/QString>
