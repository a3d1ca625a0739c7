/*
 * Builds steel beam cases, converts stored ones to the current layout and answers questions about
 * a case that follow from several of its fields. new_case_multi and new_span supply a full set of
 * defaults, and upgrade_case lays the stored values over them, then applies the support-type and
 * axis-name rules to the result. The query functions read the JSON directly and tolerate missing
 * keys, so each states its own fallback. Functions returning a reference change the case they are
 * given; upgrade_case works on a new one.
 */
#include "tools/sbeam/sbeam_case.h"

#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_case.h"
#include "tools/sbeam/bolts.h"

namespace torvi::sbeam {

const std::array<const char*, 3> BEAM_TYPES = {BT_CONT, BT_SIMPLE, BT_CANT};
const std::array<const char*, 2> SUP_TYPES = {SUP_PIN, SUP_FIX};
const std::array<const char*, 2> WEAK_COMB = {WEAK_ALL, WEAK_AT_STRONG};

std::string bt_old(const std::string& beam_type) {
    if (beam_type == "連続梁(片持梁を含む)") return BT_CONT;
    if (beam_type == "単純梁") return BT_SIMPLE;
    if (beam_type == "片持梁") return BT_CANT;
    return beam_type;
}

namespace {

// Null and strings of blanks count as empty; 0 and false do not, so a stored zero is kept as a
// value.
bool is_empty_value(const ojson& v) {
    return v.is_null() || (v.is_string() && trim_blanks(QString::fromStdString(v.get<std::string>())).isEmpty());
}

// A stored value as a number for the upgrade; an empty value gives `empty`, a value that does
// not read as a number is refused.
double upgrade_number(const ojson& v, const char* key, double empty) {
    if (is_empty_value(v)) return empty;
    if (v.is_number() && !v.is_boolean()) {
        const double d = v.get<double>();
        if (finite(d)) return d;
    }
    if (v.is_string())
        if (auto d = parse_number(v.get<std::string>())) return *d;
    throw InputError(std::string(key) + " の値 " + (v.is_string() ? v.get<std::string>() : v.dump()) +
                     " を数値として読めません");
}

// The pointer refers into the object passed in, so it must not be used after that object is
// changed. Anything that is not an object gives null, as does a missing key.
const ojson* find_key(const ojson& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

std::string text_of(const ojson& o, const char* key, const std::string& fallback = "") {
    return get_string(o, key, fallback);
}

// Python-like truth of a stored flag.
bool truthy(const ojson* v, bool fallback) {
    // A missing key takes the fallback, but a stored null is false. Any non-empty string is true,
    // even "0" or "false".
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    if (v->is_string()) return !v->get<std::string>().empty();
    if (v->is_null()) return false;
    return !v->empty();
}

// Gives 0 when spans is missing or not an array. The tests i < span_count(c) below depend on this
// before they index c["spans"][i].
size_t span_count(const ojson& c) {
    const ojson* s = find_key(c, "spans");
    return s && s->is_array() ? s->size() : 0;
}

// The name after `last` in a row of axis names: its trailing decimal number plus one.
std::string next_axis_name(const std::string& last) {
    // k ends at the first character of the trailing digits. For "X09" it is 1, the digits "09"
    // lose their zero and become "9", the carry makes "10", and the result is "X10".
    size_t k = last.size();
    while (k > 0 && last[k - 1] >= '0' && last[k - 1] <= '9') --k;
    if (k == last.size()) return "";
    std::string digits = last.substr(k);
    // Decimal increment on the text, so a long run of digits never overflows.
    size_t nz = digits.find_first_not_of('0');
    // Leading zeros are dropped, so "A007" is followed by "A8". All zeros are reduced to a single
    // "0", which keeps one digit to increment.
    digits = nz == std::string::npos ? "0" : digits.substr(nz);
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    // A negative i means every digit was 9 and has turned to 0, so a new leading 1 is needed: "99"
    // becomes "00" and then "100". With "199" the loop stops at the 1, which becomes 2.
    if (i < 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[i];
    return last.substr(0, k) + digits;
}

ojson load(const char* shape, ojson prm, const char* desc, bool weak) {
    ojson l = ojson::object();
    l["shape"] = shape;
    l["prm"] = std::move(prm);
    l["both"] = false;
    l["desc"] = desc;
    // The key is written just for weak-axis loads; has_weak reads a missing key as false.
    if (weak) l["weak"] = true;
    return l;
}

}  // namespace

// These values are also what a stored span gets for any key it lacks, because upgrade_case starts
// from this object. Changing a default here therefore changes how such files are read.
ojson new_span(double L) {
    ojson s = ojson::object();
    s["L"] = L;
    s["family"] = "H-細幅";
    s["size"] = AUTO;
    s["dims"] = ojson::array({"", "", "", ""});
    s["lb"] = 0.0;
    s["n_sup"] = 0;
    s["brace_at_check"] = false;
    s["bolt_n"] = 2;
    s["bolt_size"] = "M20";
    s["N"] = 0.0;
    s["scallop"] = false;
    s["scallop_r"] = 35.0;
    s["load_mode"] = "new";
    s["self_auto"] = true;
    s["self_w"] = 0.0;
    s["loads"] = ojson::array();
    s["mark"] = "";
    s["printout"] = true;
    return s;
}

ojson new_case_multi(const std::string& title) {
    ojson c = ojson::object();
    c["version"] = 2;
    c["title"] = title;
    c["member"] = MEMBER_BEAM;
    c["beam_type"] = BT_CONT;
    c["cantilever"] = "なし";
    c["axes"] = ojson::array({"1", "2"});
    c["spans"] = ojson::array({new_span()});
    c["fix_L"] = 0.0;
    c["fix_R"] = 0.0;
    c["sup_L"] = SUP_PIN;
    c["sup_R"] = SUP_PIN;
    c["theta"] = 0.0;
    c["load_type"] = "長期";
    c["m_mode"] = "最大値";
    c["ltb"] = true;
    c["old_rule"] = false;
    c["steel"] = "SS400";
    c["bolt"] = "F10T";
    c["bolt_double"] = false;
    c["bolt_skip"] = false;
    c["bolt_std"] = true;
    c["defl_limit"] = 300.0;
    c["weak_comb"] = WEAK_ALL;
    c["mapp_L"] = 0.0;
    c["mapp_R"] = 0.0;
    c["mapp_wL"] = 0.0;
    c["mapp_wR"] = 0.0;
    return c;
}

// Two blank names for one span keep the rule of spans + 1 axis names.
ojson blank_case() {
    ojson c = new_case_multi("");
    c["axes"] = ojson::array({"", ""});
    c["spans"] = ojson::array({new_span(0.0)});
    return c;
}

ojson sample_case_weak() {
    ojson c = new_case_multi("サンプル");
    ojson& s = c["spans"][0];
    s["size"] = "H-248x124x5x8";
    s["lb"] = 3.6;
    s["bolt_n"] = 2;
    s["bolt_size"] = "M20";
    s["loads"] = ojson::array({
        load("uni", ojson{{"A", 1.0}, {"w", 1.0}}, "DS15-3", false),
        load("uni", ojson{{"A", 1.0}, {"w", 1.0}}, "", true),
        load("P1P2", ojson{{"A", 1.0}, {"B", 0.0}, {"P1", 10.0}, {"P2", 0.0}}, "", true),
    });
    return c;
}

ojson upgrade_case(const ojson& c) {
    const ojson* ver = find_key(c, "version");
    // The presence of spans is enough to treat a case as current, whatever its version says. A
    // version 2 case without spans also goes this way and receives one default span below.
    const bool current = (ver && ver->is_number() && ver->get<double>() == 2) || find_key(c, "spans");
    const std::string title = text_of(c, "title", "B1");
    ojson out = new_case_multi(title);
    if (current) {
        // Stored keys are laid over the defaults, so keys unknown here are carried along and
        // missing ones keep the default.
        for (auto it = c.begin(); it != c.end(); ++it) out[it.key()] = it.value();
        ojson spans = ojson::array();
        const ojson* stored = find_key(c, "spans");
        if (stored && stored->is_array()) {
            for (const auto& s : *stored) {
                ojson sp = new_span();
                if (!s.is_object()) throw InputError("スパンの形式が正しくありません");
                for (auto it = s.begin(); it != s.end(); ++it) sp[it.key()] = it.value();
                spans.push_back(std::move(sp));
            }
        }
        if (spans.empty()) spans.push_back(new_span());
        out["spans"] = std::move(spans);
        out["version"] = 2;
    } else {
        const ojson* L = find_key(c, "L");
        // The older layout describes a single span at case level. A missing length and an empty
        // one both become 3.6, while text that is not a number raises InputError.
        ojson sp = new_span(L ? upgrade_number(*L, "L", 3.6) : 3.6);
        for (const char* k : {"family", "size", "dims", "bolt_n", "bolt_size", "brace_at_check", "self_auto", "self_w"})
            if (const ojson* v = find_key(c, k)) sp[k] = *v;
        const ojson* lb = find_key(c, "lb");
        sp["lb"] = lb ? upgrade_number(*lb, "lb", 0.0) : 0.0;
        const ojson* N = find_key(c, "N_in");
        sp["N"] = N ? upgrade_number(*N, "N_in", 0.0) : 0.0;
        const ojson* loads = find_key(c, "loads");
        sp["loads"] = loads && loads->is_array() ? *loads : ojson::array();
        for (const char* k : {"theta", "load_type", "m_mode", "ltb", "old_rule", "steel", "bolt", "bolt_double",
                              "bolt_mu04", "defl_limit", "comment", "comment_print"})
            if (const ojson* v = find_key(c, k)) out[k] = *v;
        const std::string bt = text_of(c, "beam_type", "単純梁");
        // The older two-span beam becomes two equal spans, the second marked to use the same loads
        // as the first, with three axis names. Apart from the cantilever, older support types are
        // not copied: they stay at the continuous type set by new_case_multi.
        if (bt == "二連梁") {
            ojson second = sp;
            second["load_mode"] = "same";
            out["spans"] = ojson::array({sp, second});
            out["axes"] = ojson::array({"1", "2", "3"});
        } else {
            out["spans"] = ojson::array({sp});
            if (bt == "片持梁") {
                out["beam_type"] = "片持梁";
                out["cantilever"] = "右端";
            }
        }
    }

    // From here on the steps apply to both layouts. Older support names are replaced first,
    // because fix_cantilever below acts on the resulting type.
    out["beam_type"] = bt_old(text_of(out, "beam_type", BT_CONT));
    out["m_mode"] = "最大値";
    // The bolt name is taken while bolt_mu04 is still in the case; erasing that key first would
    // hide it from bolt_name.
    out["bolt"] = bolt_name(out);
    out.erase("bolt_mu04");
    out["fix_L"] = 0.0;
    out["fix_R"] = 0.0;
    for (const char* k : {"sup_L", "sup_R"}) {
        const std::string v = text_of(out, k);
        if (v != SUP_PIN && v != SUP_FIX) out[k] = SUP_PIN;
    }

    // Scallops moved from the case to each span that has none of its own.
    const ojson* stored_spans = find_key(c, "spans");
    const ojson* case_scallop = find_key(c, "scallop");
    const ojson* case_r = find_key(c, "scallop_r");
    ojson& spans = out["spans"];
    for (size_t k = 0; k < spans.size(); ++k) {
        const bool own = stored_spans && stored_spans->is_array() && k < stored_spans->size() &&
                         (*stored_spans)[k].is_object() && (*stored_spans)[k].contains("scallop");
        if (own) continue;
        spans[k]["scallop"] = case_scallop ? *case_scallop : ojson(false);
        spans[k]["scallop_r"] = case_r ? upgrade_number(*case_r, "scallop_r", 35.0) : 35.0;
    }
    out.erase("scallop");
    out.erase("scallop_r");

    // Tested on c because out already holds true from new_case_multi. A stored case without the
    // key is thus read as not using the standard joint, unlike a new case.
    if (!find_key(c, "bolt_std")) out["bolt_std"] = false;
    // The cantilever rule may drop spans, so it runs before sync_axes counts them.
    fix_cantilever(out);
    sync_axes(out);
    return out;
}

ojson& sync_axes(ojson& c) {
    // One name more than there are spans, since every span lies between two axes. With no names at
    // all, the first is blank and the following ones stay blank too, as a blank name has no number
    // to continue.
    const size_t n = span_count(c) + 1;
    ojson axes = c.contains("axes") && c["axes"].is_array() ? c["axes"] : ojson::array();
    while (axes.size() < n) {
        if (axes.empty()) {
            axes.push_back("");
            continue;
        }
        const ojson& last = axes.back();
        axes.push_back(last.is_string() ? next_axis_name(last.get<std::string>()) : std::string());
    }
    while (axes.size() > n) axes.erase(axes.size() - 1);
    c["axes"] = std::move(axes);
    c.erase("z");
    return c;
}

bool is_cant_type(const ojson& c) {
    const std::string bt = text_of(c, "beam_type");
    return bt == BT_CANT || bt == "片持梁";
}

ojson& fix_cantilever(ojson& c) {
    if (!is_cant_type(c)) return c;
    if (c.contains("spans") && c["spans"].is_array() && c["spans"].size() > 1) {
        // The first span is copied out before the array is replaced, because the assignment
        // destroys the array it came from.
        ojson first = c["spans"][0];
        c["spans"] = ojson::array({std::move(first)});
    }
    c["cantilever"] = "右端";
    ojson axes = c.contains("axes") && c["axes"].is_array() ? c["axes"] : ojson::array();
    ojson two = ojson::array();
    for (size_t k = 0; k < 2; ++k) two.push_back(k < axes.size() ? axes[k] : ojson(""));
    c["axes"] = std::move(two);
    return c;
}

// The ends cannot be chosen for the cantilever type, nor for simple supports over more than one
// span. A simple beam of one span and the continuous type leave the choice open.
bool sup_editable(const ojson& c) {
    if (is_cant_type(c)) return false;
    const std::string bt = text_of(c, "beam_type");
    if ((bt == BT_SIMPLE || bt == "単純梁") && span_count(c) > 1) return false;
    return true;
}

std::pair<double, double> end_fix(const ojson& c) {
    // A stored fixed end is ignored while the ends are not editable, but it stays in the case and
    // counts again once the type allows it.
    if (!sup_editable(c)) return {0.0, 0.0};
    return {text_of(c, "sup_L") == SUP_FIX ? 1.0 : 0.0, text_of(c, "sup_R") == SUP_FIX ? 1.0 : 0.0};
}

std::string sup_text(const ojson& c) {
    // Goes through end_fix, so the text names the fixity in effect rather than the stored choice;
    // two pinned ends give an empty text.
    const auto [l, r] = end_fix(c);
    if (l == 0.0 && r == 0.0) return "";
    return std::string("支持条件：左端 ") + (l ? SUP_FIX : SUP_PIN) + "・右端 " + (r ? SUP_FIX : SUP_PIN);
}

bool is_wind(const ojson& c) { return text_of(c, "member", MEMBER_BEAM) == MEMBER_WIND; }

bool has_weak(const ojson& c) {
    // A wind beam counts as having weak-axis bending even with no load entered. For other members
    // a weak-axis end moment or one load flagged weak is enough.
    if (is_wind(c)) return true;
    if (get_number(c, "mapp_wL", 0.0) != 0.0 || get_number(c, "mapp_wR", 0.0) != 0.0) return true;
    const ojson* spans = find_key(c, "spans");
    if (!spans || !spans->is_array()) return false;
    for (const auto& s : *spans) {
        const ojson* loads = find_key(s, "loads");
        if (!loads || !loads->is_array()) continue;
        for (const auto& l : *loads)
            if (truthy(find_key(l, "weak"), false)) return true;
    }
    return false;
}

bool span_is_cantilever(const ojson& c, size_t i) {
    return beam::cant_side_of(int(span_count(c)), text_of(c, "cantilever", "なし"), int(i)).has_value();
}

int n_sup(const ojson& c, size_t i) {
    if (is_cant_type(c) || span_is_cantilever(c, i)) return 0;
    const ojson* v = i < span_count(c) ? find_key(c["spans"][i], "n_sup") : nullptr;
    if (!v) return 0;
    long long n = 0;
    if (v->is_number() && !v->is_boolean()) {
        const double d = v->get<double>();
        // Out-of-range and non-finite numbers become 0 before the cast, which would otherwise be
        // undefined. A stored 2.7 gives 2 and -1 ends as 0 at the return.
        n = finite(d) && std::fabs(d) < 1e9 ? (long long)std::trunc(d) : 0;
    } else if (v->is_string()) {
        auto p = parse_int(QString::fromStdString(v->get<std::string>()));
        n = p && *p < 1000000000LL && *p > -1000000000LL ? *p : 0;
    }
    return int(std::max(n, 0LL));
}

std::pair<bool, double> span_scallop(const ojson& c, size_t i) {
    const ojson* sp = i < span_count(c) ? &c["spans"][i] : nullptr;
    const ojson* on = sp ? find_key(*sp, "scallop") : nullptr;
    // The span's own value goes before the case's, separately for tick and radius. A radius that
    // is empty or does not read falls back to 35 here, where upgrade_number would raise an error.
    if (!on) on = find_key(c, "scallop");
    const ojson* r = sp ? find_key(*sp, "scallop_r") : nullptr;
    if (!r) r = find_key(c, "scallop_r");
    double radius = 35.0;
    if (r && !is_empty_value(*r)) {
        if (r->is_number() && !r->is_boolean() && finite(r->get<double>()))
            radius = r->get<double>();
        else if (r->is_string())
            if (auto d = parse_number(r->get<std::string>())) radius = *d;
    }
    return {truthy(on, false), radius};
}

ojson span_dims(const ojson& c, size_t i, const std::optional<std::string>& chosen) {
    if (i >= span_count(c)) throw InputError("スパンを入力してください");
    const ojson& sp = c["spans"][i];
    const std::string family = text_of(sp, "family", "H-細幅");
    if (has_table(family)) {
        const std::string size = chosen ? *chosen : text_of(sp, "size", AUTO);
        const auto rows = table_rows(family);
        // The index found in the catalogue is used directly on the table rows, and on
        // catalogue_props in span_props, so all of them must keep the same order.
        if (auto k = catalogue_index(family, size)) {
            ojson a = ojson::array();
            for (double d : rows[*k]) a.push_back(d);
            return a;
        }
        throw InputError("断面 " + size + " が " + family + " の一覧にありません");
    }
    const ojson* d = find_key(sp, "dims");
    return d && d->is_array() ? *d : ojson::array();
}

SectionProps span_props(const ojson& c, size_t i, const std::optional<std::string>& chosen) {
    if (i >= span_count(c)) throw InputError("スパンを入力してください");
    const ojson& sp = c["spans"][i];
    const std::string family = text_of(sp, "family", "H-細幅");
    if (has_table(family)) {
        const std::string size = chosen ? *chosen : text_of(sp, "size", AUTO);
        if (auto k = catalogue_index(family, size)) return catalogue_props(family)[*k];
        throw InputError("断面 " + size + " が " + family + " の一覧にありません");
    }
    // Entered dimensions have no label to choose, so chosen plays no part here; the section is
    // worked out from the dimensions and the case's steel.
    return section_props(family, span_dims(c, i), text_of(c, "steel", ""));
}

}  // namespace torvi::sbeam
