/*
 * Calculates a beam case on a private copy: it normalises and validates the copy, gives every span
 * a section, analyses the strong and, if present, weak axis, and checks each span. Section choice
 * and forces depend on each other, so automatic spans are solved by iteration: trial rows are
 * checked against the current forces, the choices are replaced together, and the whole beam is
 * analysed again. The closing checks therefore use forces that belong to the sections reported.
 */
#include "tools/sbeam/steel_calc.h"

#include "core/entries.h"
#include "core/input_error.h"
#include "tools/sbeam/sbeam_case.h"
#include "tools/sbeam/steel_axis.h"

namespace torvi::sbeam {

namespace {

// Bounds the selection loop, since changed sections change the forces and the choices might
// otherwise alternate without end.
constexpr int MAX_PASSES = 8;

// A missing size counts as automatic, but a family without a catalogue table never does, because
// there would be no rows to choose from.
bool is_auto(const ojson& sp) {
    return has_table(get_string(sp, "family", "H-細幅")) && get_string(sp, "size", AUTO) == AUTO;
}

// The figures of a span's check and of its axis results that the tables, the moment diagrams
// and the report show.
void check_finite(const SteelSpanResult& sr) {
    const SpanCheck& k = sr.chk;
    entry::FiniteCheck fin;
    for (const AxisSpan* a : {&sr.strong, sr.weak ? &*sr.weak : nullptr})
        if (a) fin({a->ML, a->MR, a->QL, a->QR, a->delta_e})(a->curve);
    fin({k.F, k.ft, k.fb, k.fs, k.lam, k.lb, k.lky, k.Ly, k.Aw, k.Zx_e, k.dIs, k.dx, k.dy, k.N, k.Ra, k.rM, k.rQ,
         k.delta, k.dL, k.dlim, k.rlim})(k.fc)(k.rMN)(k.Mw);
    for (const CheckPos& p : k.pos) {
        fin({p.Mw, p.Qw, p.Mx, p.My, p.sbx, p.sby, p.rM, p.tM.first, p.tM.second, p.r_web, p.tau, p.Qb, p.rQ})(p.x)(p.M)(
            p.Q)(p.rMN)(p.r_bolt);
        if (p.tMN) fin(p.tMN->terms);
    }
    fin.require();
}

}  // namespace

SteelResult calc_multi(const ojson& case_in) {
    SteelResult res;
    // The calculation works on a copy: normalising the cantilever type or the axis names is the
    // window's business, with the change mark.
    ojson c = case_in;
    if (!c.is_object()) throw InputError("検討データの形式が正しくありません");
    fix_cantilever(c);
    sync_axes(c);
    if (!c.contains("spans") || !c["spans"].is_array() || c["spans"].empty())
        throw InputError("スパンを入力してください");
    // Bound after the normalising calls; c must stay unmodified while this reference is in use, so
    // it is moved into the result last.
    const ojson& spans = c["spans"];
    const size_t n = spans.size();

    std::vector<bool> automatic(n, false);
    std::vector<std::string> family(n);
    std::vector<size_t> choice(n, 0);
    for (size_t i = 0; i < n; ++i) {
        family[i] = get_string(spans[i], "family", "H-細幅");
        // A size that is no text (-1, true) would be taken as the automatic choice unseen.
        if (const auto it = spans[i].find("size");
            has_table(family[i]) && it != spans[i].end() && !it->is_string() && !it->is_null())
            throw InputError("断面 " + it->dump() + " が " + family[i] + " の一覧にありません");
        automatic[i] = is_auto(spans[i]);
        // The first analysis needs some section before forces exist, so it starts at mid-table: 21
        // rows give index 10.
        if (automatic[i]) choice[i] = table_size(family[i]) / 2;
    }
    auto section = [&](size_t i) {
        return automatic[i] ? catalogue_props(family[i])[choice[i]] : span_props(c, i);
    };
    const bool weak = has_weak(c);

    std::vector<SectionProps> props(n);
    std::vector<AxisSpan> strong, weak_res;
    // Rebuilds the props of all spans from the current choices before analysing, so props, strong
    // and weak_res always belong together. Without a weak axis weak_res stays empty and must not
    // be indexed.
    auto analyse = [&] {
        for (size_t i = 0; i < n; ++i) props[i] = section(i);
        ojson ms = _rc_case(c, props, false);
        strong = analyze_axis(ms);
        weak_res.clear();
        if (weak) {
            ojson mw = _rc_case(c, props, true);
            weak_res = analyze_axis(mw);
        }
    };

    bool any_auto = false;
    for (bool a : automatic) any_auto = any_auto || a;
    analyse();
    if (any_auto) {
        for (int pass = 1; pass <= MAX_PASSES; ++pass) {
            res.passes = pass;
            // Choices are collected in a copy so that every span in a pass is judged on the same
            // analysis.
            std::vector<size_t> next = choice;
            for (size_t i = 0; i < n; ++i) {
                if (!automatic[i]) continue;
                const auto& rows = catalogue_props(family[i]);
                const SectionProps& cur = props[i];
                std::optional<size_t> best;
                for (size_t j = 0; j < rows.size(); ++j) {
                    const SectionProps& pp = rows[j];
                    AxisSpan rs = strong[i];
                    // A trial row keeps the current moments and shears; just the deflection is
                    // rescaled by stiffness. Going from Ix 20000 to 10000 doubles it. The analysis
                    // after the pass replaces this estimate.
                    rs.delta_e *= cur.Ix / pp.Ix;
                    std::optional<AxisSpan> rw;
                    if (weak) {
                        rw = weak_res[i];
                        rw->delta_e *= cur.Iy / pp.Iy;
                    }
                    const SpanCheck k = check_span(c, i, pp, rs, rw ? &*rw : nullptr);
                    // The strict comparison keeps the earlier row when areas are equal.
                    if (k.ok && (!best || pp.A < rows[*best].A)) best = j;
                }
                if (!best) {
                    // Nothing passes: the heaviest section (the first of equal areas).
                    size_t h = 0;
                    for (size_t j = 1; j < rows.size(); ++j)
                        if (rows[j].A > rows[h].A) h = j;
                    best = h;
                }
                next[i] = *best;
            }
            // An unchanged choice has already been analysed. If the pass limit ends the loop
            // instead, the last choice was analysed just before, so forces and sections still
            // match.
            if (next == choice) break;
            choice = next;
            analyse();
        }
    }

    res.props = props;
    for (size_t i = 0; i < n; ++i) {
        SteelSpanResult sr;
        sr.strong = strong[i];
        if (weak) sr.weak = weak_res[i];
        // Checked again with the analysed deflection, not the rescaled one used for trial rows.
        sr.chk = check_span(c, i, props[i], sr.strong, sr.weak ? &*sr.weak : nullptr);
        sr.chk.auto_ = automatic[i];
        res.chosen.push_back(automatic[i] ? std::optional<std::string>(props[i].label) : std::nullopt);
        if (!sr.chk.ok) {
            res.all_ok = false;
            std::string labels;
            for (const auto& [label, passed] : sr.chk.checks)
                if (!passed) labels += (labels.empty() ? "" : "、") + label;
            res.info.push_back(steel_span_name(c, i) + "：NG（" + labels + "）");
        }
        check_finite(sr);
        res.spans.push_back(std::move(sr));
    }
    res.case_used = std::move(c);
    return res;
}

std::vector<std::pair<size_t, double>> lam_checks(const ojson& c, const SteelResult& res) {
    std::vector<SpanCheck> checks;
    for (const auto& s : res.spans) checks.push_back(s.chk);
    return lam_checks(c, checks);
}

}  // namespace torvi::sbeam
