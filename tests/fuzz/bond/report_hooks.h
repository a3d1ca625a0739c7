#pragma once
// The bond report as the form-tool window writes it, each case calculated afresh: for the corpus
// replay and the fuzz harness.
#include "common/form_model.h"
#include "tools/bond/bond_calc.h"
#include "tools/bond/bond_views.h"

namespace torvi::bond {

inline form::ReportHooks report_hooks() {
    form::ReportHooks h;
    h.calculate = [](const ojson& c) { return to_json(calculate(c)); };
    h.summary = [](const ojson& c, const ojson&) { return summary(calculate(c)); };
    h.result_tables = [](const ojson& c, const ojson&) { return result_tables(calculate(c)); };
    h.steps = [](const ojson& c, const ojson&) { return steps(calculate(c)); };
    return h;
}

}  // namespace torvi::bond
