// The bond tool in torvi-calc: the window's reader (the form-tool envelope with the bond upgrade
// and the file's judgement limit), then one result record per case, or {"error": message},
// written as each case is calculated.
#include "common/conditions/judge.h"
#include "common/form_model.h"
#include "core/data_file.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/bond/bond_file.h"

namespace torvi::calc {

int run_bond(const QString& path, const char* app, const Options&, std::ostream& out) {
    CaseReading r;
    r.check_list = form::check_case_list;
    r.read_case = bond::read_rcf_case;
    r.read_values = [](const ojson& data) { judge::from_data(data); };
    r.record = [](ojson& c) { return bond::result_record(c); };
    return run_cases(path, app, r, out);
}

}  // namespace torvi::calc
