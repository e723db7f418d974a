#pragma once
// Whether every thread of the test program has got through its start.

namespace orvane::testing {

// Returns once every other thread of the process has started (its thread attach has run), or after
// a few seconds at most. A 32-bit process under Wine that ends while one of its threads is still in
// the middle of its start has its loader die of a Unix segmentation fault: the thread is made to
// stop before it can take the signal that ends it. GoogleTest starts such a thread, which watches
// for the end of the thread that first used SCOPED_TRACE, and a short run ends a few milliseconds
// after it.
void wait_until_threads_started();

}  // namespace orvane::testing
