// The steel beam tool in torvi-calc: reads the .sbm file as the window does and prints, per case,
// the span check records, the chosen sections and all_ok. The file's standard joint snapshot
// stands in for the per-PC table, so that the figures do not depend on the machine.
#include <exception>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/beam/beam_case.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/sbeam/sbeam_file.h"

namespace torvi::calc {

namespace {

// The file's values become the process's: its limit and fb mode, and its standard joint
// snapshot in place of the per-PC table, so that the figures do not depend on the machine.
void install(const sbeam_file::SbmData& f) {
    if (f.judge_limit) judge::set_limit(*f.judge_limit);
    fb_c::set_mode(f.fb_mode);
    if (f.std_joint) sbeam::use_std_table(*f.std_joint);
}

}  // namespace

int run_sbeam(const QString& path, const char* app, const Options& opt, std::ostream& out) {
    const std::optional<ojson> data = read_whole(path, app, out);
    if (!data) return 1;
    sbeam_file::SbmData f;
    try {
        f = sbeam_file::parse_sbm(*data);
        install(f);
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
        return 1;
    }
    for (const auto& c : f.cases) {
        ojson rec = ojson::object();
        rec["title"] = beam::text_or(c, "title", "");
        try {
            refuse_unread(c);
            const sbeam::SteelResult res = sbeam::calc_multi(c);
            ojson spans = ojson::array();
            for (const auto& s : res.spans) {
                ojson chk = sbeam::to_json(s.chk);
                if (s.weak) {
                    ojson sub = ojson::array();
                    for (const auto& [f, R] : s.weak->sub_sup) sub.push_back(ojson::array({f, R}));
                    chk["sub_sup"] = std::move(sub);
                }
                if (opt.full) {
                    chk["strong"] = beam::to_json(s.strong, true);
                    if (s.weak) chk["weak_result"] = beam::to_json(*s.weak, true);
                }
                spans.push_back(std::move(chk));
            }
            ojson chosen = ojson::array();
            for (const auto& ch : res.chosen) chosen.push_back(ch ? ojson(*ch) : ojson(nullptr));
            rec["spans"] = std::move(spans);
            rec["chosen"] = std::move(chosen);
            rec["all_ok"] = res.all_ok;
            rec["info"] = res.info;
        } catch (const std::exception& e) {
            rec = ojson{{"title", beam::text_or(c, "title", "")}, {"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
