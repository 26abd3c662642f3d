// A benchmark that borrows a test helper: the check must refuse it.
#include "bench/bench_description.h"
#include "tests/fixture.h"
