/*
 * Creates, upgrades and reads the JSON record of a girder case. upgrade_case lays a stored record
 * over the defaults of new_case, rebuilds its spans and wheels in the current form, and then
 * aligns members and axis names through sync_sec and sync_axes. The reading functions replace
 * missing or empty numbers by defaults and throw InputError for values that do not read as
 * numbers. A member object in the case's own "sec" takes precedence over those of the spans;
 * without one, the spans must agree before a member is used for calculation.
 */
#include "tools/crane/crane_case.h"

#include <algorithm>
#include <cmath>

#include <QString>

#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::crane {

namespace {

// The result points into o, so it must not be kept across a change to o. Anything that is not an
// object simply has no keys.
const ojson* find_key(const ojson& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// A stored value as a number: an empty value gives `empty`, a value that does not read as a
// number is refused with the key and the value in the message.
double read_number(const ojson& v, const char* key, double empty) {
    const entry::Reading r = entry::read(&v);
    if (r.kind == entry::Reading::Kind::empty) return empty;
    if (r.kind == entry::Reading::Kind::number) return r.value;
    throw InputError(std::string(key) + " の値 " + (v.is_string() ? v.get<std::string>() : v.dump()) +
                     " を数値として読めません");
}

// The number under a key; a missing or empty value gives `empty`.
double number_at(const ojson& o, const char* key, double empty) {
    const ojson* v = find_key(o, key);
    return v ? read_number(*v, key, empty) : empty;
}

// The truth of a stored flag, as the files' writer meant it.
bool truthy(const ojson* v, bool missing) {
    if (!v) return missing;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    // Any text that is not empty counts as true, even "0" or "false".
    if (v->is_string()) return !v->get<std::string>().empty();
    // A stored null is false even where a missing key would give true, as with pw_auto.
    if (v->is_null()) return false;
    return !v->empty();
}

// An entry of `axes` as text (not trimmed); texts of other kinds count as empty.
std::string entry_text(const ojson& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.dump();
    if (v.is_number()) return float_text(v.get<double>());
    return "";
}

// The name after `last` in a row of axis names: its trailing decimal number plus one, written
// without leading zeros; counted on the text, so a run of any length never overflows.
std::string next_axis_name(const std::string& last) {
    size_t k = last.size();
    while (k > 0 && last[k - 1] >= '0' && last[k - 1] <= '9') --k;
    // A name without a trailing number has no successor, so the axes after it stay unnamed too.
    if (k == last.size()) return "";
    std::string digits = last.substr(k);
    const size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "0" : digits.substr(nz);
    // Adds one from the last digit, turning nines to zeros on the way. "X129" stops at the 2 and
    // gives "X130"; "X09" is cut to "9", i falls to -1, and the inserted 1 gives "X10".
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[i];
    return last.substr(0, k) + digits;
}

const ojson& empty_array() {
    // One shared array lets list_at return a reference without pointing at a temporary.
    static const ojson a = ojson::array();
    return a;
}

// A missing key and a value that is not an array both read as an empty list, so callers can loop
// without checks.
const ojson& list_at(const ojson& c, const char* key) {
    const ojson* v = find_key(c, key);
    return v && v->is_array() ? *v : empty_array();
}

ojson wheel(double P, double Pw, double a) { return ojson{{"P", P}, {"Pw", Pw}, {"a", a}}; }

// The keys of `stored` that `out` does not have yet, appended in their stored order.
void keep_other_keys(ojson& out, const ojson& stored, std::initializer_list<const char*> dropped) {
    // What out already holds was read and converted by the caller and must win over the raw stored
    // value.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (out.contains(it.key())) continue;
        if (std::any_of(dropped.begin(), dropped.end(), [&](const char* k) { return it.key() == k; })) continue;
        out[it.key()] = it.value();
    }
}

std::string member_type(const ojson& sec) {
    const ojson* t = find_key(sec, "type");
    if (!t) return "H";
    return t->is_string() ? t->get<std::string>() : t->dump();
}

// Two section records name the same member: same type and numerically equal dimensions.
bool same_member(const ojson& a, const ojson& b) {
    if (member_type(a) != member_type(b)) return false;
    const ojson* da = find_key(a, "dims");
    const ojson* db = find_key(b, "dims");
    // Two records without dimensions match; one with and one without do not.
    if (!da || !db) return !da && !db;
    return *da == *db;
}

const ojson* span_sec(const ojson& span) { return find_key(span, "sec"); }

// The index must be below spans.size(); only the kind of the entry is checked.
const ojson& span_at(const ojson& spans, size_t i) {
    const ojson& s = spans[i];
    if (!s.is_object()) throw InputError("スパンの情報が正しくありません");
    return s;
}

// Comparing each span with the first is enough, because equality carries over between the others.
// No span or a single one never differs.
bool spans_differ(const ojson& spans) {
    static const ojson none = nullptr;
    auto sec_of = [&](size_t i) -> const ojson& {
        const ojson* s = span_sec(span_at(spans, i));
        return s ? *s : none;
    };
    for (size_t i = 1; i < spans.size(); ++i) {
        const ojson& a = sec_of(0);
        const ojson& b = sec_of(i);
        // If either side is not an object the plain JSON values are compared, so two spans without
        // a member agree, while one with and one without differ.
        if (a.is_object() && b.is_object() ? !same_member(a, b) : a != b) return true;
    }
    return false;
}

// Only type and dims are taken over; other keys of the stored member are dropped.
ojson fresh_copy(const ojson& sec) {
    const ojson* dims = find_key(sec, "dims");
    ojson out = ojson::object();
    out["type"] = find_key(sec, "type") ? sec["type"] : ojson("H");
    out["dims"] = dims ? *dims : ojson::array();
    return out;
}

// The member of span i that a calculation uses.
MemberProps member_props(const ojson& c, const ojson& spans, size_t i) {
    const ojson* sec = find_key(c, "sec");
    if (sec && sec->is_object()) return props(*sec);
    // Without a member of the case, a calculation must not pick one of several unseen, so
    // differing spans stop it here.
    if (spans_differ(spans)) throw InputError(MSG_MEMBERS_DIFFER);
    const ojson* s = span_sec(span_at(spans, i));
    return props(s ? *s : ojson(nullptr));
}

}  // namespace

ojson new_span(double L, const ojson& sec) {
    return ojson{{"L", L}, {"lb", 0.0}, {"n", 0}, {"sec", sec}};
}

// upgrade_case starts from these values too, so a key added here reaches older files with this
// default unless upgrade_case sets another.
ojson new_case(const std::string& title) {
    ojson c = ojson::object();
    c["title"] = title;
    c["mark"] = "";
    c["steel"] = "SS400";
    c["sec"] = DEFAULT_SEC;
    c["spans"] = ojson::array({new_span()});
    // There is always one more axis than spans, which sync_axes restores after a change.
    c["axes"] = ojson::array({"", ""});
    c["fix_L"] = false;
    c["fix_R"] = false;
    c["wheels"] = ojson::array({wheel(100.0, 10.0, 0.0), wheel(100.0, 10.0, 3.0)});
    c["both_dir"] = true;
    c["pw_auto"] = true;
    c["weak_full"] = false;
    c["weak_flange"] = true;
    c["E"] = 205000.0;
    c["step"] = 0.01;
    c["ndiv"] = 100;
    c["w_dead"] = 1.5;
    c["defl_limit"] = 1000.0;
    c["ltb"] = true;
    c["old_rule"] = false;
    c["self_wt"] = true;
    return c;
}

ojson sample_case() {
    ojson c = new_case("CG1（例題：2スパン連続・2車輪）");
    c["spans"] = ojson::array({new_span(6.0), new_span(6.0)});
    c["wheels"] = ojson::array({wheel(120.0, 12.0, 0.0), wheel(120.0, 12.0, 3.2)});
    c["axes"] = ojson::array({"X1", "X2", "X3"});
    c["sec"] = ojson{{"type", "H"}, {"dims", {588, 300, 12, 20, 13}}};
    // Copies the case's member into the two spans, which were made before it was set.
    sync_sec(c);
    return c;
}

ojson upgrade_case(const ojson& d) {
    if (!d.is_object()) throw InputError("検討データの形式が正しくありません");
    ojson c = new_case();
    // Stored keys replace the defaults, unknown ones included. From here on only d can tell what
    // the file held, since c has every default; that is why the tests below ask d.
    for (auto it = d.begin(); it != d.end(); ++it) c[it.key()] = it.value();

    // Older files were calculated with coarser positions and sections, and without self weight.
    if (!d.contains("step")) c["step"] = 0.05;
    if (!d.contains("ndiv")) c["ndiv"] = 20;
    if (!d.contains("self_wt")) c["self_wt"] = false;

    double impact = 1.0, lateral = 0.0;
    if (const ojson* v = find_key(d, "impact")) {
        impact = read_number(*v, "impact", 1.0);
        // A factor of zero would wipe out the wheel loads, so it counts as no factor.
        if (impact == 0.0) impact = 1.0;
    }
    if (const ojson* v = find_key(d, "lateral")) lateral = read_number(*v, "lateral", 0.0);

    const ojson stored_spans = d.contains("spans") ? d["spans"] : new_case()["spans"];
    if (!stored_spans.is_array()) throw InputError("スパンの形式が正しくありません");
    ojson spans = ojson::array();
    for (const ojson& s : stored_spans) {
        if (!s.is_object()) throw InputError("スパンの形式が正しくありません");
        double L = number_at(s, "L", 0.0);
        // A missing, empty or zero length becomes 6; other values pass unchanged.
        if (L == 0.0) L = 6.0;
        // The span's own member comes first, then one found by nearest_by_Ix from a stored I, then
        // the default.
        ojson sec;
        if (const ojson* own = find_key(s, "sec"); own && own->is_object())
            sec = fresh_copy(*own);
        else if (const ojson* I = find_key(s, "I"))
            sec = nearest_by_Ix(read_number(*I, "I", 0.0));
        else
            sec = DEFAULT_SEC;
        ojson span = new_span(L, sec);
        span["lb"] = number_at(s, "lb", 0.0);
        span["n"] = std::max<long long>(0, trunc_to_int(number_at(s, "n", 0.0)));
        keep_other_keys(span, s, {"I"});
        spans.push_back(std::move(span));
    }
    c["spans"] = std::move(spans);

    // This asks d because c["sec"] holds the default member even when the file had none.
    const ojson* own_sec = find_key(d, "sec");
    if (own_sec && own_sec->is_object()) {
        sync_sec(c);
    } else if (!c["spans"].empty()) {
        // Without a member of the case, the spans' own members stand; when they differ no member
        // is taken for the case, so that none of them is replaced unseen.
        if (spans_differ(c["spans"])) {
            // With null here, members_differ reports the case and member_props refuses to
            // calculate it until a member is chosen.
            c["sec"] = nullptr;
        } else {
            c["sec"] = fresh_copy(c["spans"][0]["sec"]);
            sync_sec(c);
        }
    }

    if (!d.contains("weak_full") && !d.contains("weak_flange")) {
        c["weak_full"] = true;
        c["weak_flange"] = false;
    }
    // The two flags exclude each other; when both are set, weak_flange wins.
    if (truthy(find_key(c, "weak_full"), false) && truthy(find_key(c, "weak_flange"), false)) c["weak_full"] = false;

    const ojson stored_wheels = d.contains("wheels") ? d["wheels"] : new_case()["wheels"];
    if (!stored_wheels.is_array()) throw InputError("車輪の形式が正しくありません");
    ojson wheels = ojson::array();
    for (const ojson& w : stored_wheels) {
        if (!w.is_object()) throw InputError("車輪の形式が正しくありません");
        const double P = number_at(w, "P", 0.0);
        const double a = number_at(w, "a", 0.0);
        // A wheel without Pw still needs the factors. P = 100 with impact 1.2 and lateral 0.1
        // becomes P = 120 and Pw = 10, the lateral part being taken from P before impact. A wheel
        // with Pw keeps its loads.
        ojson out = w.contains("Pw") ? wheel(P, number_at(w, "Pw", 0.0), a) : wheel(P * impact, P * lateral, a);
        keep_other_keys(out, w, {});
        wheels.push_back(std::move(out));
    }
    c["wheels"] = std::move(wheels);

    // Automatic lateral loads are switched on only if they reproduce the Pw of every converted
    // wheel, so that no stored load changes. P = 120 with Pw = 10 differs from 12 and gives false.
    if (!d.contains("pw_auto")) {
        bool all = true;
        for (const ojson& w : c["wheels"])
            if (!(std::fabs(w["Pw"].get<double>() - 0.1 * w["P"].get<double>()) < 1e-9)) all = false;
        c["pw_auto"] = all;
    }

    // Wheels that needed the factors carry them in their loads by now, so the factors leave the
    // record.
    c.erase("impact");
    c.erase("impact_defl");
    c.erase("lateral");
    // This has to follow the assignment of the spans, whose count sets the number of axes.
    sync_axes(c);
    return c;
}

ojson& sync_axes(ojson& c) {
    const size_t n = list_at(c, "spans").size() + 1;
    // This is a copy, as list_at may return the shared empty array. Three spans with "X1" and "X2"
    // get "X3" and "X4"; surplus names go from the end.
    ojson axes = list_at(c, "axes");
    while (axes.size() < n) axes.push_back(axes.empty() ? std::string() : next_axis_name(entry_text(axes.back())));
    while (axes.size() > n) axes.erase(axes.size() - 1);
    c["axes"] = std::move(axes);
    return c;
}

// A blank or absent name falls back to the position counted from 1, so j = 0 gives "1".
std::string axis_name(const ojson& c, size_t j) {
    const ojson& axes = list_at(c, "axes");
    if (j < axes.size()) {
        const QString t = trim_blanks(QString::fromStdString(entry_text(axes[j])));
        if (!t.isEmpty()) return t.toStdString();
    }
    return std::to_string(j + 1);
}

std::string span_name(const ojson& c, size_t i) { return axis_name(c, i) + "-" + axis_name(c, i + 1); }

double pw_value(const ojson& c, const ojson& w) {
    // While pw_auto is on or missing, a stored Pw is ignored: P = 120 gives 12.
    if (truthy(find_key(c, "pw_auto"), true)) return 0.1 * number_at(w, "P", 0.0);
    return number_at(w, "Pw", 0.0);
}

DeadLoads dead_loads(const ojson& c) {
    DeadLoads out;
    out.fixed_kN_m = number_at(c, "w_dead", 0.0);
    const ojson& spans = list_at(c, "spans");
    // Span 0 can speak for the whole girder because member_props throws when the members differ.
    // The factor 1e-6 turns mm² into m².
    if (truthy(find_key(c, "self_wt"), false) && !spans.empty())
        out.self_kN_m = member_props(c, spans, 0).A * 1e-6 * STEEL_GAMMA;
    out.total_kN_m = out.self_kN_m + out.fixed_kN_m;
    return out;
}

std::vector<WheelAt> wheel_offsets(const ojson& c, bool reverse, const std::string& key) {
    const ojson& wheels = list_at(c, "wheels");
    if (wheels.empty()) throw InputError(MSG_NO_WHEELS);
    std::vector<WheelAt> out;
    double d = 0;
    for (size_t i = 0; i < wheels.size(); ++i) {
        const ojson& w = wheels[i];
        if (!w.is_object()) throw InputError("車輪の情報が正しくありません");
        // "a" is the distance from the wheel before, so the first wheel's value is not used.
        // Distances 0, 3 and 2 give offsets 0, 3 and 5.
        if (i > 0) d += number_at(w, "a", 0.0);
        const double load = key == "Pw" ? pw_value(c, w) : number_at(w, key.c_str(), 0.0);
        out.push_back({d, load});
    }
    if (reverse) {
        // Mirrors the group about its length: offsets 0, 3 and 5 become 5, 2 and 0, and sorting
        // returns them as 0, 2 and 5. Wheels at the same offset are ordered by load, which keeps
        // the result definite.
        const double Lt = out.back().d_m;
        for (WheelAt& w : out) w.d_m = Lt - w.d_m;
        std::sort(out.begin(), out.end(), [](const WheelAt& a, const WheelAt& b) {
            return a.d_m != b.d_m ? a.d_m < b.d_m : a.load_kN < b.load_kN;
        });
    }
    return out;
}

ojson& sync_sec(ojson& c) {
    const ojson* sec = find_key(c, "sec");
    // Without a member object in the case nothing is written, so the spans keep their own members.
    if (!sec || !sec->is_object() || !c.contains("spans") || !c["spans"].is_array()) return c;
    const ojson copy = fresh_copy(*sec);
    for (ojson& s : c["spans"])
        if (s.is_object()) s["sec"] = copy;
    return c;
}

// Even this query can throw InputError, when one of several spans is not an object.
bool members_differ(const ojson& c) {
    const ojson* sec = find_key(c, "sec");
    if (sec && sec->is_object()) return false;
    return spans_differ(list_at(c, "spans"));
}

// Gives one entry per span in span order, and throws like member_props when the case has no member
// and the spans disagree.
std::vector<MemberProps> span_props(const ojson& c) {
    const ojson& spans = list_at(c, "spans");
    std::vector<MemberProps> out;
    for (size_t i = 0; i < spans.size(); ++i) out.push_back(member_props(c, spans, i));
    return out;
}

}  // namespace torvi::crane
