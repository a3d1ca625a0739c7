// print.json: whatever the file holds, the settings read are of the right types with finite
// numbers, the style sheet can be made, and saving them and reading again gives them back.
#include "common/print_settings.h"
#include "tests/fuzz/settings_fuzz.h"

using namespace torvi;
namespace ps = torvi::print_settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_setting("print.json", data, size);
    const ojson s = ps::load();
    FUZZ_CHECK(s.is_object());
    FUZZ_CHECK(fuzz::all_finite(s));
    for (auto it = ps::DEFAULT().begin(); it != ps::DEFAULT().end(); ++it) {
        FUZZ_CHECK(s.contains(it.key()));
        FUZZ_CHECK(s[it.key()].is_number() == it->is_number());
        FUZZ_CHECK(s[it.key()].is_string() == it->is_string());
    }
    (void)ps::css(s);
    FUZZ_CHECK(ps::save(s));
    FUZZ_CHECK(ps::load() == s);
    return 0;
}
