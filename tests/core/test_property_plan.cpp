// The plans of the properties view the names the unit makes, which their PropertyPlans keep: the
// names stay valid wherever the plans are moved, however many there are.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generator/property_plan.h"
#include "tests/fixture.h"

namespace wfold::test {
namespace {

// Array properties, which always have a Get function and a Set procedure: enough names to fill
// several chunks, one name longer than any chunk, and a Get function of another property that
// takes the name one of them wants (that name is not made).
TDescription ManyArrays(std::size_t count, std::size_t longOne, std::size_t takenOne) {
    std::vector<TProperty> props;
    for (std::size_t i = 0; i < count; ++i)
        props.push_back({.Name = i == longOne ? std::string(300000, 'L') : "Values" + std::to_string(i),
                         .PropType = "Integer",
                         .ArraySize = "9",
                         .IsArray = true});
    props.push_back(
        {.Name = "Other", .PropType = "Integer", .GetFunction = "getValues" + std::to_string(takenOne)});
    return Describe({}, props);
}

TEST(PropertyPlans, MadeNamesStayValidWhenThePlansMove) {
    constexpr std::size_t kCount = 3000, kLong = 1500, kTaken = 7;
    const TDescription d = ManyArrays(kCount, kLong, kTaken);
    const UnitHeader header{"TArrays", "TComponent", "Samples", "Author", "", "(c) Author"};
    std::vector<UnitPlans> kept;
    {
        UnitPlans made = PlanUnit(header, d, Target::Delphi5);
        kept.push_back(std::move(made));
        for (int i = 0; i < 8; ++i)
            kept.push_back(PlanUnit(header, d, Target::Lazarus));  // moves the first again
    }
    const UnitPlans& plans = kept.front();
    EXPECT_TRUE(plans.NameTaken);
    ASSERT_EQ(plans.Properties.size(), kCount + 1);
    for (std::size_t i = 0; i < kCount; ++i) {
        const PropertyPlan& plan = plans.Properties[i];
        const std::string& name = d.PropertyList.At(i)->Name;
        SCOPED_TRACE(name.substr(0, 20));
        EXPECT_EQ(plan.Set, "Set" + name);
        EXPECT_TRUE(plan.MadeSet);
        EXPECT_EQ(plan.Get, i == kTaken ? "" : "Get" + name);
        EXPECT_EQ(plan.MadeGet, i != kTaken);
        EXPECT_EQ(plan.WhyPublic(), "array properties cannot be published");
    }
    const PropertyPlan& other = plans.Properties[kCount];
    EXPECT_EQ(other.Get, "getValues7");
    EXPECT_FALSE(other.MadeGet);
    EXPECT_EQ(other.WhyPublic(), "");

    // With every name, the taken one is made all the same.
    const PropertyPlans every = PlanProperties(d, RowOf(Target::Delphi5), "TComponent", true);
    EXPECT_EQ(every[kTaken].Get, "GetValues7");
    EXPECT_EQ(every[kTaken + 1].Get, "GetValues8");
}

}  // namespace
}  // namespace wfold::test
