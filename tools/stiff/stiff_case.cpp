/*
 * Turns stored JSON into the current form of a stiffness case. read_rbs_file loads the JSON and
 * read_rbs chooses the route by key: records under "cases" go straight through upgrade_case, while
 * "beams" are first read strictly into typed records by Project::from_dict, then written back as
 * an older-form record by case_from_beam, which sends that through upgrade_case as well. Every
 * route thus meets the same defaults from new_case and the same conversions. Input that cannot be
 * used raises InputError, and one bad record stops the whole read.
 */
#include "tools/stiff/stiff_case.h"

#include <cmath>
#include <stdexcept>

#include "common/materials/conc_std.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/stiff/stiff_std.h"

namespace torvi::stiff {

const char* const MSG_NOT_STIFF = "剛度増大率のデータではありません";
const char* const MSG_NO_CASES = "検討データがありません";
const char* const MSG_BAD_CASE = "検討データの形式が正しくありません";

namespace {

// Counts start as blank text, the form side_stored also gives a zero count. There is no dia here
// because a case holds one bar size for both sides.
ojson blank_side() { return ojson{{"n1", ""}, {"n2", ""}, {"n3", ""}, {"dt", 100.0}}; }

// Shared null that member returns by reference for a missing key; it has to outlive the call, so
// it cannot be a local.
const ojson NONE;

const ojson& member(const ojson& c, const char* key) {
    auto it = c.find(key);
    return it == c.end() ? NONE : *it;
}

// An Ec of the kind that asks for the table's value: 0, a blank text or null.
bool unset_modulus(const ojson& v) {
    // A missing key arrives here as the null from member, so it counts as unset too.
    if (v.is_null()) return true;
    if (v.is_number()) return v.get<double>() == 0.0;
    if (v.is_string()) return trim_blanks(QString::fromStdString(v.get<std::string>())).isEmpty();
    return false;
}

// The properties of the case's own concrete: its table row, or for a strength the table does not
// list the row the table's default rule would give it; nothing when the label does not read as a
// positive strength.
std::optional<StdRow> own_row(const ojson& c) {
    const ojson& fc = member(c, "fc");
    conc_std::FcNote n;
    if (fc.is_number() && !fc.is_boolean()) {
        n.Fc = fc.get<double>();  // the engine reads a bare number as normal concrete of that Fc
    } else if (fc.is_string()) {
        try {
            n = conc_std::parse(QString::fromStdString(fc.get<std::string>()));
        } catch (const InputError&) {
            // An unreadable label is not an error at this point: the caller keeps the values it
            // has.
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // The weight class must agree as well as the strength, since a normal and a lightweight
    // concrete can share an Fc. The first matching row wins.
    for (const auto& r : std_table()->rows)
        if (conc_std::is_light(r.kind) == n.light && std::abs(r.Fc - n.Fc) < 1e-9) return r;
    // Written as !(Fc > 0) so that a NaN is turned away together with zero and negative strengths.
    if (!(n.Fc > 0) || n.Fc > 1e6) return std::nullopt;
    return std_default_row(conc_std::kind_of(n.light), n.Fc);
}

}  // namespace

// A null pointer or a common value that is not a record leaves the plain defaults. Section sizes,
// slab and bar counts are not taken from common; the loop at the end lists the keys that are.
ojson new_case(const std::string& title, const ojson* common) {
    ojson c = ojson::object();
    c["title"] = title;
    c["mark"] = "";
    c["b"] = 0.0;
    c["D"] = 0.0;
    c["fc"] = "Fc24";
    c["koshi_t"] = 0.0;
    c["koshi_h"] = 0.0;
    c["tare_t"] = 0.0;
    c["tare_h"] = 0.0;
    c["ba_l"] = 0.0;
    c["ba_r"] = 0.0;
    c["ts"] = 0.0;
    c["drop"] = 0.0;
    c["slab_flush"] = true;
    c["drop_mode"] = "slabtop";
    c["out_fig"] = false;
    c["dia"] = "D25";
    c["top"] = blank_side();
    c["bot"] = blank_side();
    c["wall"] = std::string(wall_label(4));
    c["include_sI"] = false;
    c["i_method"] = OPT_DEFAULT.i_method;
    c["aq_method"] = OPT_DEFAULT.aq_method;
    c["an_method"] = OPT_DEFAULT.an_method;
    c["gamma"] = 23.0;
    c["Ec"] = 0.0;
    c["nu"] = NU;
    c["kappa"] = KAPPA;
    // Runs while fc is Fc24 and Ec is 0, and before the common record is copied, so that values
    // stored in common win over the resolved ones.
    resolve_props(c);
    if (common && common->is_object()) {
        for (const char* k : {"fc", "gamma", "Ec", "nu", "kappa", "wall", "include_sI", "dia", "rebar_table", "i_method",
                              "aq_method", "an_method"})
            if (auto it = common->find(k); it != common->end()) c[k] = *it;
    }
    return c;
}

// Kept in an older form. In upgrade_case, drop_mode "bottom" with ts 200 and drop 200 gives a
// level of 200 - 200 = 0, hence a flush slab, and ba 842 becomes 421 on each side. Ec is stored,
// so it stays 25207.6.
const ojson SAMPLE = {
    {"title", "サンプル"},
    {"mark", "RG1"},
    {"b", 600.0},
    {"D", 750.0},
    {"fc", "Fc33"},
    {"koshi_t", 180.0},
    {"koshi_h", 650.0},
    {"tare_t", 0.0},
    {"tare_h", 0.0},
    {"ba", 842.0},
    {"ts", 200.0},
    {"drop", 200.0},
    {"drop_mode", "bottom"},
    {"drop_direct", false},
    {"out_fig", false},
    {"dia", "D32"},
    {"top", {{"n1", 5}, {"n2", ""}, {"n3", ""}, {"dt", 140.0}}},
    {"bot", {{"n1", 5}, {"n2", ""}, {"n3", ""}, {"dt", 140.0}}},
    {"wall", "4：断面積と壁を含まないせいが等しい長方形に置換"},
    {"include_sI", false},
    {"gamma", 23.0},
    {"Ec", 25207.6},
    {"nu", 0.2},
    {"kappa", 1.2},
};

// The upgrade runs at the call and not while statics are being set up, because new_case reads
// OPT_DEFAULT, a static of another source file with no fixed initialisation order against this
// one.
std::vector<ojson> sample_cases() { return {upgrade_case(SAMPLE)}; }

// Steps that ask whether a key was stored look at d, not c: c already holds a default for it from
// new_case, so the question would be answered yes every time.
ojson upgrade_case(const ojson& d) {
    if (!d.is_object()) throw InputError(MSG_BAD_CASE);
    // 1, 2: the stored keys over a new case, records merged one level deep.
    ojson c = new_case(text_value(member(d, "title")));
    for (auto it = d.begin(); it != d.end(); ++it) {
        auto at = c.find(it.key());
        if (at != c.end() && at->is_object() && it->is_object()) {
            // Merging key by key lets a side stored as just {"n1": 5} keep the blank n2 and n3 and
            // the dt of 100 from blank_side.
            for (auto e = it->begin(); e != it->end(); ++e) (*at)[e.key()] = e.value();
        } else {
            c[it.key()] = it.value();
        }
    }
    // 3: the concrete label from an older Fc and light flag.
    if (!d.contains("fc") && d.contains("Fc"))
        c["fc"] = conc_std::label(_f(member(d, "Fc"), 24.0), truthy(member(d, "light"))).toStdString();
    // 4: one bar size for both sides; the bottom one wins.
    for (const char* side : {"top", "bot"}) {
        if (!d.contains(side)) continue;
        const ojson& s = member(d, side);
        // Must come before the erase below, which works on records only; a side stored as a list
        // or text has replaced the default in c by now.
        if (!s.is_object()) throw InputError(MSG_SIDE_MAP);
        // The sides are visited top then bottom, so with D22 above and D25 below the case gets
        // D25. An unreadable size gives 0 and leaves the earlier value, and a dia stored on the
        // case itself outranks both.
        if (s.contains("dia") && !d.contains("dia")) {
            const int n = dia_no(member(s, "dia"));
            if (n != 0) c["dia"] = "D" + std::to_string(n);
        }
        c[side].erase("dia");
    }
    // 5: the older meanings of drop, measured from the beam top down.
    const ojson& mode = member(d, "drop_mode");
    // Converts to slab top minus beam top, positive upward. With ts 200 and drop 50, "bottom"
    // gives 150, while another mode or none gives -50.
    if (!(mode.is_string() && mode.get<std::string>() == "slabtop")) {
        const double ts = _f(member(d, "ts"));
        const double drop = _f(member(d, "drop"));
        double h = mode.is_string() && mode.get<std::string>() == "bottom" ? ts - drop : -drop;
        if (h == 0.0) h = 0.0;  // no negative zero
        c["drop"] = h;
        // The next step takes ts as the level when this flag is false, so it may be false only
        // where h equals ts.
        c["drop_direct"] = std::abs(h - ts) > 1e-9;
        c["drop_mode"] = "slabtop";
    }
    // 6, 7: the flush flag.
    if (!d.contains("slab_flush")) {
        // Without the direct flag the level is the slab thickness itself: the slab's underside
        // lies at the beam top. A level within 1e-9 of 0 counts as flush and is stored as exactly
        // 0.
        const double h = truthy(member(c, "drop_direct")) ? _f(member(c, "drop")) : _f(member(c, "ts"));
        const bool flush = std::abs(h) < 1e-9;
        c["slab_flush"] = flush;
        c["drop"] = flush ? 0.0 : h;
    }
    // Removed only now, since the flush step above still reads it.
    c.erase("drop_direct");
    // 8, 9
    if (!d.contains("mark")) c["mark"] = text_value(member(d, "title"));
    // Both widths must be missing for ba to be halved. With one of them stored, the other stays at
    // the 0 from new_case.
    if (!d.contains("ba_l") && !d.contains("ba_r")) {
        const double half = _f(member(d, "ba")) / 2.0;
        c["ba_l"] = half;
        c["ba_r"] = half;
    }
    // 10
    for (const char* k : {"Fc", "light", "Es", "pitch_base", "aki_mode", "aki_fixed", "agg", "ba"}) c.erase(k);
    // 11: the modulus of the case's own concrete.
    if (unset_modulus(member(c, "Ec"))) {
        resolve_props(c);
    } else if (!d.contains("Ec")) {
        // Stored without a modulus: new_case took that of Fc24, whatever the concrete. Take that
        // of its own concrete, its unit weight too unless stored. A concrete that does not read
        // keeps the values, and the check names the concrete.
        if (const auto row = own_row(c)) {
            // The table holds E in units of 10⁴ N/mm², so a row value of 2.5 becomes 25000.
            c["Ec"] = row->E * 10000.0;
            if (!d.contains("gamma")) c["gamma"] = row->gamma;
        }
    }
    return c;
}

// ---- Varnolt projects ---------------------------------------------------------------------

namespace {

// The noreturn mark lets text_field end on this call without a return value.
[[noreturn]] void bad_value(const std::string& where, const std::string& key) {
    throw InputError(where + "の " + key + " の値が正しくありません");
}

// Strict, unlike the lenient _f: a text such as "600" raises an error here instead of being read
// or falling back to a default.
double real_field(const ojson& v, const std::string& where, const std::string& key) {
    if (!v.is_number() || v.is_boolean()) bad_value(where, key);
    const double x = v.get<double>();
    if (!finite(x)) bad_value(where, key);
    return x;
}

int int_field(const ojson& v, const std::string& where, const std::string& key) {
    const double x = real_field(v, where, key);
    // 5.0 passes and 5.5 fails. The bound of 1e9 keeps the cast inside the range of int.
    if (x != std::trunc(x) || std::abs(x) > 1e9) bad_value(where, key);
    return static_cast<int>(x);
}

std::string text_field(const ojson& v, const std::string& where, const std::string& key) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() && !v.is_boolean()) return text_value(v);
    bad_value(where, key);
}

// Missing keys keep the defaults of Rebar. An unknown key is an error here, whereas common_from
// and beam_from pass over keys they do not know.
Rebar rebar_from(const ojson& m, const std::string& where, const char* side) {
    if (!m.is_object()) throw InputError(where + "の " + side + " の形式が正しくありません");
    Rebar r;
    for (auto it = m.begin(); it != m.end(); ++it) {
        const std::string& k = it.key();
        const std::string name = std::string(side) + "." + k;
        if (k == "n1") r.n1 = int_field(*it, where, name);
        else if (k == "n2") r.n2 = int_field(*it, where, name);
        else if (k == "n3") r.n3 = int_field(*it, where, name);
        else if (k == "dia") r.dia = int_field(*it, where, name);
        else if (k == "dt") r.dt = real_field(*it, where, name);
        else throw InputError(where + "の " + side + " に扱えない項目 " + k + " があります");
    }
    return r;
}

// A null or absent common record means the defaults of Common. Not all fields read here reach a
// case: case_from_beam leaves out Es, the pitch and spacing settings and the pitch table, yet a
// malformed value in them still stops the import.
Common common_from(const ojson& m) {
    Common cm;
    if (m.is_null()) return cm;
    const std::string where = "共通条件（common）";
    if (!m.is_object()) throw InputError(where + "の形式が正しくありません");
    for (auto it = m.begin(); it != m.end(); ++it) {
        const std::string& k = it.key();
        const ojson& v = *it;
        if (k == "gamma") cm.gamma = real_field(v, where, k);
        else if (k == "Ec") cm.Ec = real_field(v, where, k);
        else if (k == "Es") cm.Es = real_field(v, where, k);
        else if (k == "nu") cm.nu = real_field(v, where, k);
        else if (k == "kappa") cm.kappa = real_field(v, where, k);
        else if (k == "aki_fixed") cm.aki_fixed = real_field(v, where, k);
        else if (k == "agg") cm.agg = real_field(v, where, k);
        else if (k == "wall_method") {
            // A method outside 1 to 4 imports as method 4, as the wall label does.
            const double x = real_field(v, where, k);
            cm.wall_method = x == std::trunc(x) && std::abs(x) <= 1e9 ? static_cast<int>(x) : 4;
        } else if (k == "pitch_base") cm.pitch_base = text_field(v, where, k);
        else if (k == "aki_mode") cm.aki_mode = text_field(v, where, k);
        else if (k == "include_sI") {
            if (v.is_boolean()) cm.include_sI = v.get<bool>();
            else if (v.is_number()) cm.include_sI = v.get<double>() != 0.0;
            else bad_value(where, k);
        } else if (k == "pitch_table") {
            // A null table leaves pitch_table without a value, which differs from an empty record:
            // that one gives a table with no entries.
            if (v.is_null()) continue;
            if (!v.is_object()) bad_value(where, k);
            PitchTable t;
            for (auto e = v.begin(); e != v.end(); ++e) {
                // JSON keys are texts, so the bar size has to be parsed from the key; sizes
                // outside 0 to 1000 are refused before the cast to int.
                auto size = parse_int(QString::fromStdString(e.key()));
                if (!size || *size < 0 || *size > 1000) bad_value(where, k);
                t.emplace_back(static_cast<int>(*size), real_field(*e, where, k + "." + e.key()));
            }
            cm.pitch_table = std::move(t);
        }
    }
    return cm;
}

// The index i starts at 0 and messages count from 1. A beam without b or D keeps the 0 default,
// reads without error, and is later skipped by read_rbs as empty.
Beam beam_from(const ojson& m, size_t i) {
    const std::string where = std::to_string(i + 1) + "番目の梁";
    if (!m.is_object()) throw InputError(where + "の形式が正しくありません");
    Beam bm;
    for (auto it = m.begin(); it != m.end(); ++it) {
        const std::string& k = it.key();
        const ojson& v = *it;
        if (k == "name") bm.name = text_field(v, where, k);
        else if (k == "b") bm.b = real_field(v, where, k);
        else if (k == "D") bm.D = real_field(v, where, k);
        else if (k == "Fc") bm.Fc = real_field(v, where, k);
        else if (k == "koshi_t") bm.koshi_t = real_field(v, where, k);
        else if (k == "koshi_h") bm.koshi_h = real_field(v, where, k);
        else if (k == "tare_t") bm.tare_t = real_field(v, where, k);
        else if (k == "tare_h") bm.tare_h = real_field(v, where, k);
        else if (k == "ba") bm.ba = real_field(v, where, k);
        else if (k == "ts") bm.ts = real_field(v, where, k);
        else if (k == "drop") bm.drop = real_field(v, where, k);
        else if (k == "top") bm.top = rebar_from(v, where, "top");
        else if (k == "bot") bm.bot = rebar_from(v, where, "bot");
    }
    return bm;
}

ojson side_stored(const Rebar& r) {
    auto count = [](int n) { return n == 0 ? ojson("") : ojson(n); };
    return ojson{{"n1", count(r.n1)}, {"n2", count(r.n2)}, {"n3", count(r.n3)}, {"dia", r.dia}, {"dt", r.dt}};
}

}  // namespace

Project Project::from_dict(const ojson& d) {
    Project p;
    if (!d.is_object()) throw InputError(MSG_NOT_STIFF);
    if (auto it = d.find("title"); it != d.end() && it->is_string()) p.title = it->get<std::string>();
    if (auto it = d.find("common"); it != d.end()) p.common = common_from(*it);
    auto it = d.find("beams");
    // Missing beams give a project with an empty list, which read_rbs then reports as
    // MSG_NO_CASES.
    if (it == d.end() || it->is_null()) return p;
    if (!it->is_array()) throw InputError("梁の一覧（beams）の形式が正しくありません");
    p.beams.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) p.beams.push_back(beam_from((*it)[i], i));
    return p;
}

// The record carries no drop_mode, so upgrade_case flips the sign of drop: a beam top 50 above the
// slab top becomes level -50. It carries Fc instead of fc, so the label is made there as well, and
// the bottom bar size ends up serving both sides.
ojson case_from_beam(const Beam& bm, const Common& cm) {
    ojson s = ojson::object();
    s["title"] = bm.name;
    s["b"] = bm.b;
    s["D"] = bm.D;
    s["Fc"] = bm.Fc;
    s["koshi_t"] = bm.koshi_t;
    s["koshi_h"] = bm.koshi_h;
    s["tare_t"] = bm.tare_t;
    s["tare_h"] = bm.tare_h;
    s["ba"] = bm.ba;
    s["ts"] = bm.ts;
    s["drop"] = bm.drop;
    s["wall"] = std::string(wall_label(cm.wall_method));
    s["include_sI"] = cm.include_sI;
    s["top"] = side_stored(bm.top);
    s["bot"] = side_stored(bm.bot);
    ojson c = upgrade_case(s);
    if (cm.Ec > 0) {
        // Set after the upgrade, because s has no Ec and upgrade_case has filled in a modulus of
        // its own by then.
        c["Ec"] = cm.Ec;
    } else {
        c["gamma"] = cm.gamma;
        // A negative Fc would take the cube root of a negative number; no modulus then, and the
        // check names what is missing.
        double Ec = 0.0;
        // γ 24 and Fc 60 make both ratios 1 and give 33500; γ 23 and Fc 33 give about 25207.6, the
        // Ec of SAMPLE.
        if (bm.Fc > 0 && cm.gamma > 0)
            Ec = 33500.0 * std::pow(cm.gamma / 24.0, 2) * std::pow(bm.Fc / 60.0, 1.0 / 3.0);
        c["Ec"] = finite(Ec) ? Ec : 0.0;
    }
    c["nu"] = cm.nu;
    c["kappa"] = cm.kappa;
    return c;
}

// When both keys are present "cases" wins and "beams" is not looked at. judge_limit is copied as
// stored, without a check of its type, and just on the "cases" route.
RbsFile read_rbs(const ojson& data) {
    if (!data.is_object()) throw InputError(MSG_NOT_STIFF);
    RbsFile f;
    if (auto it = data.find("cases"); it != data.end()) {
        if (!it->is_array()) throw InputError(MSG_BAD_CASE);
        f.cases.reserve(it->size());
        for (const auto& stored : *it) f.cases.push_back(upgrade_case(stored));
        if (auto j = data.find("judge_limit"); j != data.end()) f.judge_limit = *j;
    } else if (data.contains("beams")) {
        const Project p = Project::from_dict(data);
        for (const auto& bm : p.beams)
            if (!bm.is_empty()) {
                // Imported cases are saved as a data file, which holds no more than its limit.
                if (f.cases.size() == MAX_CASES) throw InputError(cases_limit_message());
                f.cases.push_back(case_from_beam(bm, p.common));
            }
        f.imported = true;
    } else {
        throw InputError(MSG_NOT_STIFF);
    }
    // Also reached when a project has beams but all of them are empty.
    if (f.cases.empty()) throw InputError(MSG_NO_CASES);
    return f;
}

RbsFile read_rbs_file(const QString& path) {
    ojson data;
    try {
        data = read_json_file(path);
    } catch (const std::runtime_error& e) {
        // The parser's reason quotes the bytes it stopped at, which need not be UTF-8; the
        // reason is shown and printed, so it is made valid text first.
        throw std::runtime_error(QString::fromUtf8(e.what()).toStdString());
    }
    // Outside the try block, so an InputError from read_rbs reaches the caller with its own type.
    return read_rbs(data);
}

}  // namespace torvi::stiff
