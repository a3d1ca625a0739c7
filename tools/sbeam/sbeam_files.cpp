// The steel beam window's data file and report: the .sbm file read and written through
// sbeam_file, the per-process limit and fb mode taken from it and reset by 新規作成, the load
// table of the file, and the report of all cases handed to the kept report commands.
#include "tools/sbeam/sbeam_app.h"

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_file.h"
#include "tools/sbeam/sbeam_report.h"

namespace torvi::sbeam_app {

std::vector<ojson> SBeamApp::_read_cases(const ojson& data) {
    sbeam_file::SbmData d = sbeam_file::parse_sbm(data);
    std::vector<ojson> read = std::move(d.cases);
    opened_sbm_ = std::move(d);
    return read;
}

void SBeamApp::_read_file_values(const ojson&) {
    if (!opened_sbm_) return;
    sbeam_file::SbmData d = std::move(*opened_sbm_);
    opened_sbm_.reset();
    // A limit the file gives is taken; a value it refuses leaves the process's own.
    if (d.judge_limit) judge::set_limit(*d.judge_limit);
    fb_c::set_mode(d.fb_mode);
    // The standard joint snapshot is not applied: the table belongs to the PC.
    floor_loads = std::move(d.floor_loads);
    _sync_ltab();
    refresh_floor();
}

// New data: the RC frame's resets (limit, load table), and the fb mode back to `simple`. The
// standard joint table belongs to the PC and stays.
void SBeamApp::_reset_file_values() {
    BeamApp::_reset_file_values();
    fb_c::reset();
}

ojson SBeamApp::_file_data() {
    return sbeam_file::sbm_envelope(cases, floor_loads, sbeam::std_table(), judge::LIMIT, fb_c::MODE);
}

// The results of the cases unchanged since the last report are taken from there; the limit, the fb
// mode and the standard joint table are what the calculation reads besides the case. A case with
// an entry that does not read gives that entry's error.
QString SBeamApp::build_report() {
    report_results_.begin(fmt_g(judge::LIMIT, 17) + "|" + std::string(fb_c::key(fb_c::MODE)) + "|" +
                          sbeam::std_table_json(sbeam::std_table()).dump());
    const QString html = sbeam_report::build_report_html(cases, [this](size_t, const ojson& c) -> const sbeam::SteelResult& {
        if (std::optional<QString> unread = unread_error(c)) throw InputError(*unread);
        return report_results_.get(c, [](const ojson& k) { return sbeam::calc_multi(k); });
    });
    report_results_.end();
    return html;
}

}  // namespace torvi::sbeam_app
