/*
 * Runs the test classes that static initializers have put in one shared registry before main
 * starts, giving each a QTest::qExec call of its own. The command line is split at "--": names
 * before it choose classes, and what follows goes to every qExec. Failures add up over the run and
 * an unknown name counts as one, so the exit status is 0 only when the sum is 0.
 */
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

#include "tests/ui/ui_test_registry.h"

namespace wfold::test {
namespace {
struct Entry {
    const char* name;
    std::function<QObject*()> make;
};
// The list is built on the first call, so registrations from other source files work in whatever
// order their static initializers run.
std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

int RegisterUiTest(const char* name, std::function<QObject*()> make) {
    Registry().push_back({name, std::move(make)});
    return static_cast<int>(Registry().size());
}
}  // namespace wfold::test

// Usage: ui_tests [ClassName ...] [-- QTest options]
int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList wanted;
    QStringList qtestArgs{QString::fromLocal8Bit(argv[0])};
    bool rest = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (rest) qtestArgs << a;
        else if (a == "--") rest = true;
        else wanted << a;
    }
    int failures = 0;
    for (const QString& name : wanted) {
        bool known = false;
        for (const auto& e : wfold::test::Registry()) known = known || name == QString::fromLatin1(e.name);
        if (!known) {
            std::fprintf(stderr, "ui_tests: no test class %s\n", qPrintable(name));
            ++failures;
        }
    }
    for (const auto& e : wfold::test::Registry()) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromLatin1(e.name))) continue;
        std::unique_ptr<QObject> t(e.make());
        failures += QTest::qExec(t.get(), qtestArgs);
    }
    std::printf("ui_tests: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
