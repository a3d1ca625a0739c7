// std_joint.json: every joint read has a bolt count of at least 0 and a known bolt size, and
// saving the table and reading it again gives it back.
#include "tests/fuzz/settings_fuzz.h"
#include "tools/sbeam/bolts.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_setting("std_joint.json", data, size);
    const sbeam::StdTable t = sbeam::read_std_file(sbeam::std_joint_path());
    FUZZ_CHECK(t.size() == sbeam::std_defaults().size());
    for (const auto& [label, j] : t) {
        FUZZ_CHECK(j.n >= 0);
        FUZZ_CHECK(sbeam::is_bolt_size(j.size));
    }
    FUZZ_CHECK(sbeam::save_std_table(t));
    FUZZ_CHECK(sbeam::read_std_file(sbeam::std_joint_path()) == t);
    return 0;
}
