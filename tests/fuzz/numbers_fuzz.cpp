// The one number reader: what it accepts is finite, and the file text of that value reads back
// as the same value.
#include <string>

#include "core/numbers.h"
#include "tests/fuzz/harness.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto v = parse_number(text);
    if (!v) return 0;
    FUZZ_CHECK(std::isfinite(*v));
    const auto back = parse_number(float_text(*v));
    FUZZ_CHECK(back && *back == *v);
    return 0;
}
