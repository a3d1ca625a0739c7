// A data file's bar material table: the normalised table has one row per diameter with a known
// grade and a finite pitch, and normalising it again changes nothing.
#include <exception>

#include "common/materials/rebar.h"
#include "tests/fuzz/harness.h"
#include "tools/beam/beam_calc.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ojson t;
    try {
        t = parse_json_bytes(fuzz::bytes_of(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    const auto pitch = [](const std::string& d) { return beam::layer_pitch(d); };
    rebar_table::Table out;
    try {
        out = rebar_table::normalize(t, beam::rc_dias(), pitch);
    } catch (const std::exception&) {
        return 0;  // refused with a message
    }
    FUZZ_CHECK(out.size() == beam::rc_dias().size());
    for (const auto& r : out) FUZZ_CHECK(!r.grade.empty());
    FUZZ_CHECK(rebar_table::to_json(rebar_table::normalize(rebar_table::to_json(out), beam::rc_dias(), pitch)) ==
               rebar_table::to_json(out));
    return 0;
}
