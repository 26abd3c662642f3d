// Generate Code through the real main window: a description of N properties is put into the
// window, then GenerateCodeMenuItemClick runs and the memo is painted. Prints the best and the
// median of several runs for each N.
//
// usage: bench_generate_window [N ...]   (default: 1000 10000)
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/quiet_platform.h"
#include "generator/generator.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace {

using namespace wfold;

// Properties of every shape the generator knows: plain, with Get and Set, arrays, strings.
void Fill(TWfoldForm& form, int count) {
    static const char* const types[] = {"Integer", "String", "Boolean", "Double", "Char", "Cardinal"};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<TProperty>();
        p->Name = "Property" + std::to_string(i);
        // The cycle of six types lines up with the Get and Set cycles of three and two: an Integer
        // property (i % 6 == 0) gets both, a String one (i % 6 == 1) neither.
        p->PropType = types[i % 6];
        if (i % 3 == 0) p->GetFunction = "Get" + p->Name;
        if (i % 2 == 0) p->SetFunction = "Set" + p->Name;
        // Index 42 is an Integer array without a default; index 6 is a plain Integer with default
        // 6.
        if (i % 7 == 0) {
            p->IsArray = true;
            p->ArraySize = "10";
        } else if (p->PropType == "Integer") {
            p->DefaultValue = std::to_string(i);
        } else if (p->PropType == "String") {
            p->DefaultValue = "'text'";
        }
        p->IncludeIF = i % 4 == 0;
        p->IncludeCASE = i % 5 == 0;
        // Read before the move below, which leaves p null.
        names.append(FromAnsi(p->Name));
        form.Description.PropertyList.Append(std::move(p));
    }
    // The window is filled by hand, so its parts are brought into step here: the entries follow
    // the order of PropertyList, and the last property is both the selected and the current one.
    form.PropertyComboBox->addItems(names);
    form.PropertyComboBox->setCurrentIndex(count - 1);
    form.Description.CurrentProperty = form.Description.PropertyList.Last();
    form.DisplayProperty(form.Description.CurrentProperty);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, which loads the platform plugin. A
    // QT_QPA_PLATFORM that is already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes the options it knows out of argc and argv, so the loop below sees what is
    // left.
    QApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 10000};

    bench::QuietPlatform quiet;
    SystemClock clock;
    // The platform holds bare pointers into quiet and clock, so both must outlive the windows made
    // below.
    const Platform platform = quiet.Get(clock);

    using Clock = std::chrono::steady_clock;
    for (int count : counts) {
        TWfoldForm form(platform);
        form.show();
        // The events of showing the window are handled here, so that they are not charged to the
        // first run.
        QApplication::processEvents();
        Fill(form, count);
        QApplication::processEvents();

        // Odd, so that after sorting total[7 / 2], which is total[3], is the middle run.
        constexpr int kRuns = 7;
        std::vector<double> total, generateOnly;
        std::size_t bytes = 0;
        for (int run = 0; run < kRuns; ++run) {
            // The generator alone, for comparison.
            const auto g0 = Clock::now();
            bytes = GenerateUnit(form.HeaderFields(), form.Description,
                                 static_cast<std::size_t>(form.PropertyComboBox->count()), clock)
                        .size();
            generateOnly.push_back(std::chrono::duration<double, std::milli>(Clock::now() - g0).count());

            const auto t0 = Clock::now();
            form.GenerateCodeMenuItemClick();
            // repaint paints before it returns, inside the timed span; update would merely queue
            // the painting.
            form.CodeMemo->repaint();  // laid out and painted: what the user sees
            total.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            QApplication::processEvents();
        }
        std::sort(total.begin(), total.end());
        std::sort(generateOnly.begin(), generateOnly.end());
        std::printf("%6d properties  %9zu bytes  %6d memo lines  Generate Code to painted memo: best %7.1f ms  "
                    "median %7.1f ms   (GenerateUnit alone: median %6.1f ms)\n",
                    count, bytes, form.CodeMemo->document()->blockCount(), total.front(), total[kRuns / 2],
                    generateOnly[kRuns / 2]);
        // Guards the figures: a memo whose text differs in size from the generated unit ends the
        // program with status 1.
        if (form.CodeMemoText().size() != static_cast<qsizetype>(bytes)) {
            std::fprintf(stderr, "memo does not hold the unit\n");
            return 1;
        }
    }
    return 0;
}
