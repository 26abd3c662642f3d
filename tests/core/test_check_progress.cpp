// The check tells its steps as they start, and a stop request ends it: the rating bar's Lazarus
// unit and its registration unit (the golden files), checked with a cache of the test's own.
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "check/check.h"
#include "tests/fixture.h"

namespace wfold {
namespace {

// Both units are read from the source tree when called, the registration unit from the design
// folder below the other one.
CheckInput RatingBar() {
    const std::string golden = std::string(WFOLD_SOURCE_DIR) + "/tests/golden/ratingbar/lazarus/";
    CheckInput input;
    input.TargetId = Target::Lazarus;
    input.UnitName = "RatingBar";
    input.UnitBytes = test::ReadBytes(golden + "RatingBar.pas");
    input.RegistrationName = "RatingBarReg";
    input.RegistrationBytes = test::ReadBytes(golden + "design/RatingBarReg.pas");
    return input;
}

// The checks in both tests go through one cache folder under the test work folder, apart from a
// cache kept elsewhere.
CheckTools Tools() {
    return {.Fpc = WFOLD_FPC,
            .LazarusDir = WFOLD_LAZARUS_DIR,
            .HarnessDir = WFOLD_HARNESS_DIR,
            .CacheDir = std::string(WFOLD_TEST_WORK) + "/check-cache"};
}

TEST(CheckProgress, TellsEachStepAsItStarts) {
    const CheckInput input = RatingBar();
    // An empty golden file ends the test here, so it does not show up later as a failed check.
    ASSERT_FALSE(input.UnitBytes.empty());
    std::vector<std::string> steps;
    const CheckResult r =
        RunCheck(input, Tools(), {.Step = [&](CheckStep s) { steps.emplace_back(CheckStepText(s)); }});
    EXPECT_EQ(r.Status, CheckStatus::Pass) << r.Report;
    // The whole list is compared, so a step that is missing, repeated, renamed or told out of
    // order fails the test.
    EXPECT_EQ(steps, (std::vector<std::string>{"compiling the registration unit", "compiling the unit", "linking",
                                               "designer's view"}));
}

TEST(CheckProgress, AStopEndsTheCheckInTheStepThatRuns) {
    std::stop_source stop;
    std::vector<CheckStep> steps;
    const CheckResult r = RunCheck(RatingBar(), Tools(),
                                   {.Step =
                                        [&](CheckStep s) {
                                            steps.push_back(s);
                                            // The stop is asked for from inside the callback, when
                                            // linking has been told but the designer's view has
                                            // not. Linking is pushed first, so it must be the last
                                            // entry.
                                            if (s == CheckStep::Linking) stop.request_stop();
                                        },
                                    .Stop = stop.get_token()});
    EXPECT_EQ(r.Status, CheckStatus::Cancelled) << r.Report;
    EXPECT_TRUE(r.Report.ends_with("\nresult: not checked: cancelled\n")) << r.Report;
    EXPECT_EQ(r.Report.find("designer's view"), std::string::npos) << r.Report;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), CheckStep::Linking);

    // a check asked to stop before it starts compiles nothing
    steps.clear();
    // A stop source cannot be reset, so the token of the same source makes this check begin
    // already stopped.
    const CheckResult none = RunCheck(RatingBar(), Tools(), {.Step = [&](CheckStep s) { steps.push_back(s); },
                                                             .Stop = stop.get_token()});
    EXPECT_EQ(none.Status, CheckStatus::Cancelled);
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace wfold
