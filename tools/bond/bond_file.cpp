/*
 * Hands one upgrade function to both readers, so a case read alone is treated like one read with
 * its whole file, and turns a calculation that throws into an error record.
 */
#include "tools/bond/bond_file.h"

#include <exception>

#include "common/form_model.h"
#include "tools/bond/bond_calc.h"

namespace torvi::bond {

namespace {
ojson upgraded(const ojson& c) { return upgrade_case(c); }
}  // namespace

RcfData read_rcf(const QString& path) {
    RcfData d;
    d.data = read_json_file(path);
    d.cases = form::read_cases(d.data, upgraded);
    return d;
}

ojson read_rcf_case(const ojson& stored, size_t no) { return form::read_case(stored, no, upgraded); }

ojson result_record(const ojson& c) {
    try {
        return to_json(calculate(c));
    } catch (const std::exception& e) {
        return ojson{{"error", e.what()}};
    }
}

}  // namespace torvi::bond
