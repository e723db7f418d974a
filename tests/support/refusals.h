#pragma once
// A table of calls that a member refuses: each case starts from a fresh subject, gets the outcome
// it expects, and leaves the subject as it was.

#include "tests/support/outcome.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::testing {

template <typename Argument>
struct Refusal {
    const char* what;
    Argument argument;
    Expected expected;
};

// `fixture.fresh()` makes the subject each case starts from, `fixture.state(subject)` is what a
// refusal must leave unchanged, and `call(subject, argument)` answers the call's Outcome.
template <typename Argument, typename Fixture, typename Call>
void expect_refusals(const Fixture& fixture, const std::vector<Refusal<Argument>>& cases, Call call) {
    for (const Refusal<Argument>& c : cases) {
        SCOPED_TRACE(c.what);
        auto subject = fixture.fresh();
        const auto before = fixture.state(subject);
        expect_outcome(call(subject, c.argument), c.expected);
        EXPECT_EQ(fixture.state(subject), before) << "a refused call changed its subject";
    }
}

}  // namespace orvane::testing
