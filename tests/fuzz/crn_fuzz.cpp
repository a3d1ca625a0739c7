// The crane data file (.crn): the window's reader and a write-back that reads back unchanged;
// then, with the file's judgement limit, every case through the calculation, the result views
// without widgets (calculation steps, jumps to the extreme positions, governing checks, the
// moment, reaction and deflection lines at those positions) and the report. A case gives figures
// that are numbers and verdicts that agree with their ratios, or an input error with a message.
#include <algorithm>
#include <map>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tools/crane/crane_case.h"
#include "tools/crane/crane_engine.h"
#include "tools/crane/crane_file.h"
#include "tools/crane/crane_report.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

// The engine's envelopes are the slow part (about 2 s for the largest case the limits allow,
// twenty times that under the sanitizers): the first two cases stand for the rest.
constexpr size_t MAX_CALCULATED = 2;

bool all_finite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// What the result views read: finite figures, every verdict standing on its ratios.
void check_result(const ojson& c, const CraneResult& R) {
    FUZZ_CHECK(R.spans.size() == c["spans"].size());
    FUZZ_CHECK(fuzz::all_finite(to_json(R, true)));
    bool every = true;
    for (const SpanResult& s : R.spans) {
        bool span_ok = judge::ok(s.r_tau_x) && s.d_ok;
        for (const auto& [opt, k] : s.chk) {
            FUZZ_CHECK(k.ok == (judge::ok(k.r) && judge::ok(k.r_tau_y)));
            span_ok = span_ok && k.ok;
        }
        FUZZ_CHECK(s.ok == span_ok);
        every = every && s.ok;
    }
    FUZZ_CHECK(R.all_ok == every);

    for (const auto& [text, tag] : process_lines(c, R)) FUZZ_CHECK(fuzz::valid_utf8(text));
    const Governing g = governing(R);
    FUZZ_CHECK(g.main.span < std::max<size_t>(R.spans.size(), 1));
    for (const char* axis : {"strong", "weak"}) {
        const AxisRecord& ax = std::string(axis) == "strong" ? R.strong : R.weak;
        int shown = 0;
        for (const auto& [label, at] : jump_items(R, axis)) {
            if (++shown > 2) break;
            FUZZ_CHECK(at.train == 0 || at.train == 1);
            FUZZ_CHECK(std::isfinite(at.pos));
            FUZZ_CHECK(all_finite(reactions_at(ax, at.train, at.pos)));
            FUZZ_CHECK(all_finite(deflection_at(ax, at.train, at.pos)));
            for (const auto& [span, points] : moment_diagram(ax, at.train, at.pos, 20))
                for (const auto& [x, m] : points) FUZZ_CHECK(std::isfinite(x) && std::isfinite(m));
        }
    }
}

std::string written(const std::vector<ojson>& cases) { return dump_json(crane_file::crn_envelope(cases, 1.0), 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = fuzz::accepted([&] { return crane_file::parse_crn(parse_json_bytes(fuzz::bytes_of(data, size))); });
    if (!read) return 0;
    const crane_file::CrnData& f = *read;
    FUZZ_CHECK(!f.cases.empty());
    for (const ojson& c : f.cases) {
        FUZZ_CHECK(c.is_object() && c["spans"].is_array() && c["wheels"].is_array());
        FUZZ_CHECK(c["spans"].size() <= size_t(crane_file::MAX_SPANS));
        FUZZ_CHECK(c["wheels"].size() <= size_t(crane_file::MAX_WHEELS));
        FUZZ_CHECK(c["axes"].size() == c["spans"].size() + 1);
    }
    // What the window saves opens again as the same cases.
    const std::string once = written(f.cases);
    FUZZ_CHECK(fuzz::read_back([&] { return crane_file::parse_crn(parse_json_bytes(QByteArray::fromStdString(once))); })
                   .cases == f.cases);

    judge::reset();
    judge::from_data(ojson{{"judge_limit", f.judge_limit}});
    const std::vector<ojson> cases(f.cases.begin(), f.cases.begin() + std::min(f.cases.size(), MAX_CALCULATED));
    std::map<size_t, CraneResultPtr> results;
    for (size_t i = 0; i < cases.size(); ++i) {
        try {
            const CraneResultPtr R = calculate(cases[i]);
            FUZZ_CHECK(R != nullptr);
            check_result(cases[i], *R);
            results[i] = R;
        } catch (const InputError& e) {
            fuzz::expect_clear(e);
        }
    }
    // The report takes the window's results: a case that calculated is printed as a case.
    const std::string report = build_report(cases, [&](size_t i, const ojson&) -> CraneResultPtr {
        auto it = results.find(i);
        if (it == results.end()) throw InputError("計算できません");
        return it->second;
    });
    FUZZ_CHECK(fuzz::valid_utf8(report));
    FUZZ_CHECK(fuzz::occurrences(report, "<div class=\"case\">") == results.size());
    FUZZ_CHECK(fuzz::occurrences(report, "<p class=\"ng\">入力エラー：") == cases.size() - results.size());
    judge::reset();
    return 0;
}
