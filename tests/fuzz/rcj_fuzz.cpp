// The joint data file (.rcj): the window's reader and a write-back that opens again as the same
// cases; then, with the file's judgement limit, every case through the engine, the judgement
// line, the result tables and the calculation steps, and the report (a row group per case, a
// failing case as its error row). A case gives finite figures whose verdicts agree with their
// stages, or an input error with a message.
#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_file.h"
#include "tools/rcjoint/joint_report.h"
#include "tools/rcjoint/joint_steps.h"
#include "tools/rcjoint/joint_views.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// A direction is OK when every stage judged is OK and none could not be judged.
void check_direction(const DirResult& d) {
    bool ok = !d.undecided;
    for (const auto& v : {d.short_pos.ok, d.short_neg.ok, d.gua_pos.ok, d.gua_neg.ok, d.hoop.ok})
        if (v && !*v) ok = false;
    FUZZ_CHECK(d.all_ok == ok);
    for (const ShortRec* s : {&d.short_pos, &d.short_neg})
        if (s->ok && *s->ok) FUZZ_CHECK(s->ratio && std::isfinite(*s->ratio));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = fuzz::accepted([&] { return read_joint_file(fuzz::scratch_file("case.rcj", data, size)); });
    if (!read) return 0;
    const JointFile& f = *read;
    FUZZ_CHECK(!f.cases.empty());
    const std::string once = dump_json(joint_file_json(f.cases, 1.0), 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(once.data());
    FUZZ_CHECK(fuzz::read_back([&] { return read_joint_file(fuzz::scratch_file("again.rcj", bytes, once.size())); }).cases ==
               f.cases);

    judge::reset();
    judge::from_data(ojson{{"judge_limit", f.judge_limit}});
    const double limit = judge::LIMIT;
    size_t failed = 0;
    for (const ojson& c : f.cases) {
        try {
            const CalcResult r = calculate(c, limit);
            FUZZ_CHECK(fuzz::all_finite(to_json(r)));
            FUZZ_CHECK(r.X || r.Y);
            for (const auto* d : {&r.X, &r.Y})
                if (*d) check_direction(**d);
            FUZZ_CHECK(r.all_ok == ((!r.X || r.X->all_ok) && (!r.Y || r.Y->all_ok)));
            const form::Summary s = summary(c, r);
            FUZZ_CHECK(!s.first.isEmpty());
            (void)result_tables(c, r);
            (void)steps(c, r);
        } catch (const InputError& e) {
            fuzz::expect_clear(e);
            ++failed;
        }
    }
    const std::string report = build_report(
        "柱梁接合部", f.cases, [limit](const ojson& c) { return calculate(c, limit); }, limit);
    FUZZ_CHECK(fuzz::valid_utf8(report));
    FUZZ_CHECK(fuzz::occurrences(report, "<tbody class=\"jt\">") == f.cases.size());
    FUZZ_CHECK(fuzz::occurrences(report, "\">入力エラー：") >= failed);
    judge::reset();
    return 0;
}
