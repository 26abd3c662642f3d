// Test classes register themselves here; ui_tests runs them all (or the ones named on the
// command line) with QTest::qExec.
#pragma once

#include <QObject>
#include <functional>

namespace wfold::test {
int RegisterUiTest(const char* name, std::function<QObject*()> make);
}

#define WFOLD_UI_TEST(Class) \
    static const int wfold_ui_test_##Class = ::wfold::test::RegisterUiTest(#Class, [] { return new Class; });
