// The RC beam data file (.rcb): the window's reader, a write-back that must read back and write
// again byte for byte, and the calculation of every case, whose "OK" must stand on finite
// numbers and positive lengths.
#include <exception>

#include "common/conditions/judge.h"
#include "tests/fuzz/harness.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_file.h"

using namespace torvi;

namespace {

std::string written(const beam_file::RcbData& f) {
    return dump_json(beam_file::rcb_envelope(f.cases, f.rebar_table, f.floor_loads, f.auto_rebar, 1.0), 1);
}

void check_ok_case(const ojson& c, const beam::BeamCalcResult& r) {
    const ojson& spans = beam::spans_of(c);
    FUZZ_CHECK(r.spans.size() == spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        for (const char* k : {"L", "B", "D"}) FUZZ_CHECK(beam::number_or(spans[i], k, 0.0, k) > 0);
        FUZZ_CHECK(fuzz::all_finite(beam::to_json(r.spans[i], false)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    beam_file::RcbData f;
    try {
        f = beam_file::parse_rcb(parse_json_bytes(fuzz::bytes_of(data, size)));
    } catch (const std::exception& e) {
        fuzz::expect_clear(e);
        return 0;
    }
    const std::string once = written(f);
    FUZZ_CHECK(written(fuzz::read_back([&] { return beam_file::parse_rcb(parse_json_bytes(QByteArray::fromStdString(once))); })) ==
               once);

    judge::reset();
    for (ojson c : f.cases) {
        c["rebar_table"] = f.rebar_table;
        c["auto_rebar"] = f.auto_rebar;
        try {
            const beam::BeamCalcResult r = beam::calculate(c);
            if (r.all_ok) check_ok_case(c, r);
        } catch (const std::exception& e) {
            fuzz::expect_clear(e);  // an input error is the answer for this case
        }
    }
    return 0;
}
