/*
 * Builds, upgrades and reads the JSON record that describes one beam study. The constructors lay
 * down complete default records, upgrade_case rewrites an older record in place, and
 * case_from_file combines the two so that stored keys win over defaults. Reading goes through
 * typed accessors that turn a malformed number into an InputError naming the field, either key by
 * key or through SpanView and CaseView, whose pointers lead into the record. Cantilever sides,
 * inherited loads, self weight and display names are worked out from the record on each call and
 * are not written back to it.
 */
#include "tools/beam/beam_case.h"

#include <algorithm>
#include <cmath>

#include "core/entries.h"
#include "core/input_error.h"
#include "core/members.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::beam {

const std::vector<BarSize> BAR_SIZES = {
    {"D10", 71.33, 11}, {"D13", 126.7, 14},  {"D16", 198.6, 18},  {"D19", 286.5, 22},
    {"D22", 387.1, 25}, {"D25", 506.7, 28},  {"D29", 642.4, 33},  {"D32", 794.2, 36},
    {"D35", 956.6, 40}, {"D38", 1140.0, 43}, {"D41", 1340.0, 46},
};

// The match is exact, so "d25" or " D25" finds nothing. The pointer stays usable because it leads
// into a constant table that lives as long as the program.
static const BarSize* find_bar(const std::string& name) {
    for (const auto& b : BAR_SIZES)
        if (name == b.name) return &b;
    return nullptr;
}

std::optional<double> bar_area(const std::string& name) {
    if (auto* b = find_bar(name)) return b->area;
    return std::nullopt;
}

// An unknown designation gives nullopt rather than an error, which leaves the reaction to the
// caller; upgrade_case then puts in a fixed diameter.
std::optional<double> bar_od(const std::string& name) {
    if (auto* b = find_bar(name)) return b->od;
    return std::nullopt;
}

const std::vector<std::string> MAIN_BARS = {"D16", "D19", "D22", "D25", "D29", "D32", "D35", "D38", "D41"};
const std::vector<std::string> ST_BARS = {"D10", "D13", "D16"};
const char* const DEFAULT = "初期値";

// The first byte is skipped without being looked at and the rest must be digits throughout: "D25"
// gives 25, while "D", "D2x" and an empty name give 0.
int bar_nominal(const std::string& name) {
    if (name.size() < 2) return 0;
    int v = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        v = v * 10 + (name[i] - '0');
        // The cap is tested after each digit, so v * 10 cannot overflow an int on a long run of
        // digits; "D100001" gives 0.
        if (v > 100000) return 0;
    }
    return v;
}

// These texts are stored in cases as values and compared as whole strings, as fix_cantilever does
// with BT_CANT. Rewording one would leave cases that hold the old text unmatched.
const char* const BT_CONT = "連続梁(片持梁を含む)";
const char* const BT_SIMPLE = "単純梁";
const char* const BT_CANT = "片持梁";
const std::vector<std::string> BEAM_TYPES = {BT_CONT, BT_SIMPLE, BT_CANT};
const char* const METHOD_FIXED = "固定モーメント法";
const char* const M0_MAX = "最大モーメント";
const char* const M0_CENTER = "中央モーメント";

// The values stored under "cantilever". cant_side_of compares with the left, right and both texts;
// any other text, this one included, means that no span is a cantilever.
static const char* const CL_NONE = "なし";
static const char* const CL_LEFT = "左端";
static const char* const CL_RIGHT = "右端";
static const char* const CL_BOTH = "両端";

// ---- typed access ---------------------------------------------------------------------

static bool trim_is_empty(const std::string& s) { return trim_blanks(QString::fromStdString(s)).isEmpty(); }

static std::string bad_value(const char* what) { return std::string(what) + " を確認してください"; }

// The member of a record, or nullptr when missing or when the record is no record.
static const ojson* member(const ojson& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::optional<double> number_value(const ojson* p, const char* what) {
    if (!p) return std::nullopt;
    // The shared reading; an entry that is there but empty counts as 0, as the form stores it.
    const entry::Reading r = entry::read(p);
    if (r.kind == entry::Reading::Kind::bad) throw InputError(bad_value(what));
    return r.value;
}

// Adds just the refusal of a missing member to number_value. An empty entry still passes as 0, so
// a caller that needs a positive value has to test for it.
double required_value(const ojson* v, const char* what) {
    auto d = number_value(v, what);
    if (!d) throw InputError(bad_value(what));
    return *d;
}

// Text counts by being non-empty, so "0" and "false" both read as true. A list or a record gives
// the fallback.
bool flag_value(const ojson* v, bool fallback) {
    if (!v || v->is_null()) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    if (v->is_string()) return !v->get_ref<const std::string&>().empty();
    return fallback;
}

// The fallback is returned as a view too, so its characters must live as long as the result is
// used.
std::string_view text_view(const ojson* v, std::string_view fallback) {
    if (!v || !v->is_string()) return fallback;
    return v->get_ref<const std::string&>();
}

std::optional<double> opt_number(const ojson& obj, const char* key, const char* what) {
    return number_value(member(obj, key), what);
}

// The fallback replaces an absent key, not an empty entry: with a fallback of 200, a missing key
// gives 200 but a stored blank gives 0.
double number_or(const ojson& obj, const char* key, double fallback, const char* what) {
    auto v = opt_number(obj, key, what);
    return v ? *v : fallback;
}

double required_number(const ojson& obj, const char* key, const char* what) {
    return required_value(member(obj, key), what);
}

bool flag_or(const ojson& obj, const char* key, bool fallback) { return flag_value(member(obj, key), fallback); }

// Copies the view into a string of its own, so the result stays valid when the record is changed
// afterwards.
std::string text_or(const ojson& obj, const char* key, const std::string& fallback) {
    return std::string(text_view(member(obj, key), fallback));
}

// Every element is tested here, which lets callers index the list and read members without asking
// again whether a span is a record. An empty list passes.
const ojson& spans_of(const ojson& c) {
    auto it = c.is_object() ? c.find("spans") : c.end();
    if (!c.is_object() || it == c.end() || !it->is_array()) throw InputError("スパンの情報がありません");
    for (const auto& s : *it)
        if (!s.is_object()) throw InputError("スパンの情報が正しくありません");
    return *it;
}

// Has no fallback, unlike text_or: a default attachment would silently change which spans count as
// cantilevers.
static std::string required_text(const ojson& c, const char* key, const char* what) {
    auto it = c.is_object() ? c.find(key) : c.end();
    if (!c.is_object() || it == c.end() || !it->is_string()) throw InputError(bad_value(what));
    return it->get<std::string>();
}

// ---- constructors ---------------------------------------------------------------------

static ojson whole_or_float(double v) {
    // A whole value is stored as an integer, so 550.0 is written as 550 while 550.5 stays a
    // decimal. The bound keeps the cast within long long and turns infinities away from it.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return ojson(static_cast<long long>(v));
    return ojson(v);
}

// Each inner list is one position along the span. In "top" and "bot" it holds the counts of three
// layers, in "st" the number of legs and the spacing.
static ojson bars(std::initializer_list<std::initializer_list<int>> pos) {
    ojson a = ojson::array();
    for (auto p : pos) {
        ojson row = ojson::array();
        for (int n : p) row.push_back(n);
        a.push_back(row);
    }
    return a;
}

ojson new_span(double L, double B, double D, double phi) {
    ojson s = ojson::object();
    s["L"] = L;
    s["B"] = whole_or_float(B);
    s["D"] = whole_or_float(D);
    s["phi"] = phi;
    // With "new" the search in effective_loads stops at this span; "same" makes it go on to the
    // span before.
    s["load_mode"] = "new";
    s["self_auto"] = true;
    s["self_w"] = 0.0;
    s["add_top"] = 0.0;
    s["add_bot"] = 0.0;
    s["loads"] = ojson::array();
    s["mark"] = "";
    s["printout"] = true;
    s["main_dia"] = DEFAULT;
    s["st_dia"] = DEFAULT;
    s["top"] = bars({{2, 0, 0}, {2, 0, 0}, {2, 0, 0}});
    s["bot"] = bars({{2, 0, 0}, {2, 0, 0}, {2, 0, 0}});
    s["st"] = bars({{2, 200}, {2, 200}, {2, 200}});
    return s;
}

// case_from_file lays stored keys over this record, so a key added here also reaches loaded cases
// that lack it. If its absence has to mean something for older cases, it must join the keys erased
// there.
ojson new_case(const std::string& title) {
    ojson c = ojson::object();
    c["title"] = title;
    c["beam_type"] = BT_CONT;
    c["cantilever"] = CL_NONE;
    // Span i runs from axis i to axis i + 1, so a case needs one more name than it has spans.
    c["axes"] = ojson::array({"X1", "X2"});
    c["spans"] = ojson::array({new_span()});
    c["prop_auto"] = true;
    c["gamma"] = 24.0;
    c["method"] = METHOD_FIXED;
    c["fix_L"] = 0.0;
    c["fix_R"] = 0.0;
    c["mapp_L"] = 0.0;
    c["mapp_R"] = 0.0;
    c["m0_mode"] = M0_MAX;
    c["kdef"] = 8.0;
    c["E"] = 2.1;
    c["do_section"] = true;
    c["load_type"] = "長期";
    c["crack"] = true;
    c["no_shear_crack"] = true;
    c["use_alpha"] = true;
    c["main_dia"] = "D25";
    c["st_dia"] = "D13";
    c["st_min"] = 100;
    c["st_max"] = 200;
    c["Fc"] = 27.0;
    c["light"] = false;
    c["main_grade"] = "SD345";
    c["st_grade"] = "SD295";
    c["dt_top"] = 108.0;
    c["dt_bot"] = 108.0;
    // A new case starts with false, whereas upgrade_case fills in true when the key is missing.
    // The two defaults differ and must not be merged.
    c["cant_rot"] = false;
    return c;
}

// The zeros and empty names are set after the constructors have run, so the other keys keep the
// defaults of a new case. With both axis names empty, span_label gives 【1-2】.
ojson blank_case() {
    ojson c = new_case("");
    c["axes"] = ojson::array({"", ""});
    c["use_alpha"] = false;
    c["Fc"] = 24.0;
    c["dt_top"] = 100.0;
    c["dt_bot"] = 100.0;
    ojson s = new_span();
    s["L"] = 0.0;
    s["B"] = 0.0;
    s["D"] = 0.0;
    c["spans"] = ojson::array({s});
    return c;
}

// Braced pairs passed as prm become a JSON object because each inner list has two elements and
// starts with a string. If one pair started with a number, the whole would become an array.
static ojson load(const char* shape, ojson prm, bool both, const char* desc) {
    ojson l = ojson::object();
    l["shape"] = shape;
    l["prm"] = std::move(prm);
    l["both"] = both;
    l["desc"] = desc;
    return l;
}

ojson sample_case() {
    ojson c = new_case("A1");
    c["axes"] = ojson::array({"X8", "X9", "X10", "X11", "X12", "X13"});
    ojson spans = ojson::array();
    for (int i = 0; i < 5; ++i) spans.push_back(new_span());
    spans[0]["loads"] = ojson::array({load("trap45", {{"A", 1.8}, {"w", 20.5}}, true, "S23-1"),
                                      load("uni", {{"A", 1.0}, {"w", 5.3}}, false, "特殊荷重")});
    spans[2]["loads"] = ojson::array({load("trap45", {{"A", 1.8}, {"w", 15.3}}, true, "S18-6"),
                                      load("uni", {{"A", 1.0}, {"w", 5.3}}, false, "特殊荷重")});
    // Their own load lists stay empty. effective_loads takes span 1 back to span 0, and spans 3
    // and 4 back to span 2, the nearest one before them marked "new".
    for (int i : {1, 3, 4}) spans[i]["load_mode"] = "same";
    spans[0]["top"] = bars({{5, 0, 0}, {5, 0, 0}, {5, 2, 0}});
    spans[0]["bot"] = bars({{5, 0, 0}, {5, 2, 0}, {5, 0, 0}});
    spans[0]["mark"] = "FB2a";
    for (int i : {1, 2, 3}) {
        spans[i]["top"] = bars({{5, 2, 0}, {5, 0, 0}, {5, 2, 0}});
        spans[i]["bot"] = bars({{5, 0, 0}, {5, 0, 0}, {5, 0, 0}});
        spans[i]["mark"] = "FB2";
    }
    spans[4]["top"] = bars({{5, 2, 0}, {5, 0, 0}, {5, 0, 0}});
    spans[4]["bot"] = bars({{5, 0, 0}, {5, 2, 0}, {5, 0, 0}});
    spans[4]["mark"] = "FB2a";
    c["spans"] = std::move(spans);
    return c;
}

// ---- upgrade --------------------------------------------------------------------------

static int whole_count(const ojson& v) {
    // Null and blank text give 0, true gives 1, and decimals are cut toward zero, so "3.7" gives 3
    // and -2.5 gives -2.
    if (v.is_null()) return 0;
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) {
        long long n = v.get<long long>();
        // The bound is tested before narrowing to int, so a count too large for the type is
        // reported instead of being altered by the cast.
        if (n > 1000000 || n < -1000000) throw InputError("鉄筋本数を確認してください");
        return static_cast<int>(n);
    }
    double d;
    if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (trim_is_empty(s)) return 0;
        auto p = parse_number(s);
        if (!p) throw InputError("鉄筋本数を確認してください");
        d = *p;
    } else {
        throw InputError("鉄筋本数を確認してください");
    }
    // The test for a finite value is needed beside the bound: a NaN compares false with 1e6 and
    // would reach the cast, where the result is undefined.
    if (!finite(d) || std::fabs(d) > 1e6) throw InputError("鉄筋本数を確認してください");
    return static_cast<int>(std::trunc(d));
}

// Short lists are padded and long ones cut: [5, 2] gives 5, 2, 0 and [5, 2, 0, 1] gives 5, 2, 0.
// Elements after the third are not read, so a bad value there raises no error. Anything but a list
// gives three zeros.
std::vector<int> lay3(const ojson& v) {
    std::vector<int> out;
    if (v.is_array())
        for (const auto& e : v) {
            if (out.size() == 3) break;
            out.push_back(whole_count(e));
        }
    while (out.size() < 3) out.push_back(0);
    return out;
}

// The order of the steps matters: old values are read before their keys are erased. The steps
// either fill a missing key or produce the value already there, which is why a second run changes
// nothing.
ojson& upgrade_case(ojson& c) {
    if (!c.is_object()) throw InputError("検討データの形式が正しくありません");
    // 1. An older cover value becomes the distance to the first bar layer.
    if (c.contains("cover") && (!c.contains("dt_top") || !c.contains("dt_bot"))) {
        const double cover = number_or(c, "cover", 0.0, "かぶり");
        // An unlisted bar size falls back to 14 and 28, the outer diameters of D13 and D25, which
        // are also the sizes assumed when the key is missing.
        const double st_od = bar_od(text_or(c, "st_dia", "D13")).value_or(14.0);
        const double main_od = bar_od(text_or(c, "main_dia", "D25")).value_or(28.0);
        // The distance to the centre of the first layer is the cover, the whole stirrup and half a
        // main bar. Cover 40 with D13 and D25 gives 40 + 14 + 28 / 2 = 68.
        const double dt = cover + st_od + main_od / 2.0;
        if (!c.contains("dt_top")) c["dt_top"] = dt;
        if (!c.contains("dt_bot")) c["dt_bot"] = dt;
    }
    // 2.
    for (const char* k : {"cover", "finish", "slab_t"}) c.erase(k);
    // 3. An older case keeps its own unit weight, Young's modulus and deflection factor.
    if (!c.contains("prop_auto")) c["prop_auto"] = false;
    // 4. Additions above and below the beam move from the case into the spans.
    const double add_top = number_or(c, "add_top", 0.0, "梁上増打");
    const double add_bot = number_or(c, "add_bot", 0.0, "梁下増打");
    // After the erase a second run reads 0 for both additions. That does no harm, because the span
    // records hold their own values by then.
    c.erase("add_top");
    c.erase("add_bot");
    auto sp = c.find("spans");
    if (sp != c.end() && sp->is_array()) {
        for (auto& s : *sp) {
            if (!s.is_object()) continue;
            if (!s.contains("add_top")) s["add_top"] = add_top;
            if (!s.contains("add_bot")) s["add_bot"] = add_bot;
        }
    }
    // 5.
    if (!c.contains("m0_mode")) c["m0_mode"] = M0_MAX;
    if (!c.contains("cant_rot")) c["cant_rot"] = true;
    // 6. Bar counts in three layers. The insertions above may have moved the case's members, so
    // the spans are looked up again.
    sp = c.find("spans");
    if (sp != c.end() && sp->is_array()) {
        for (auto& s : *sp) {
            if (!s.is_object()) continue;
            // The "st" rows are left out on purpose of their content: they hold a leg count and a
            // spacing, and lay3 would append a zero and cut the decimals of the spacing.
            for (const char* face : {"top", "bot"}) {
                auto f = s.find(face);
                if (f == s.end() || !f->is_array()) continue;
                for (auto& pos : *f) {
                    ojson row = ojson::array();
                    for (int n : lay3(pos)) row.push_back(n);
                    pos = std::move(row);
                }
            }
        }
    }
    return c;
}

ojson case_from_file(const ojson& stored) {
    if (!stored.is_object()) throw InputError("検討データの形式が正しくありません");
    // Called for its checks alone; the loop over the stored spans below relies on a list made of
    // records.
    spans_of(stored);
    ojson c = new_case();
    // The upgrade must see these keys missing when the stored case lacks them.
    for (const char* k : {"dt_top", "dt_bot", "prop_auto", "cant_rot"}) c.erase(k);
    // Keys unknown here are copied as well. The overlay works at the top level, so a stored list
    // or record replaces the default one whole.
    for (auto it = stored.begin(); it != stored.end(); ++it) c[it.key()] = it.value();
    upgrade_case(c);
    // Reached when the stored case had neither this distance nor a cover from which the upgrade
    // could derive it.
    if (!c.contains("dt_top")) c["dt_top"] = 108.0;
    if (!c.contains("dt_bot")) c["dt_bot"] = 108.0;
    // Read from the stored record because the upgrade has already erased both keys from c.
    const double add_top = number_or(stored, "add_top", 0.0, "梁上増打");
    const double add_bot = number_or(stored, "add_bot", 0.0, "梁下増打");
    ojson spans = ojson::array();
    for (const auto& s : stored.at("spans")) {
        // new_span brings additions of 0, which would hide a missing key from the second upgrade,
        // so the case's value is set first. With 50 in the case, a span without its own value gets
        // 50 and a span storing 20 keeps 20.
        ojson ns = new_span();
        if (!s.contains("add_top")) ns["add_top"] = add_top;
        if (!s.contains("add_bot")) ns["add_bot"] = add_bot;
        for (auto it = s.begin(); it != s.end(); ++it) ns[it.key()] = it.value();
        spans.push_back(std::move(ns));
    }
    c["spans"] = std::move(spans);
    // The spans were rebuilt from the stored ones, which drops what the first run did to them, so
    // their bar rows have to be brought to three layers again.
    upgrade_case(c);
    return c;
}

// ---- topology -------------------------------------------------------------------------

ojson& fix_cantilever(ojson& c) {
    if (text_or(c, "beam_type", "") != BT_CANT) return c;
    auto sp = c.find("spans");
    if (sp != c.end() && sp->is_array() && sp->size() > 1) sp->erase(sp->begin() + 1, sp->end());
    // For a single span cant_side_of reads this as 'L', held at x = 0. The axes are looked up
    // after this line because inserting a key may move the members of an ordered record.
    c["cantilever"] = CL_RIGHT;
    ojson axes = ojson::array();
    auto ax = c.find("axes");
    if (ax != c.end() && ax->is_array())
        for (size_t k = 0; k < ax->size() && k < 2; ++k) axes.push_back((*ax)[k]);
    while (axes.size() < 2) axes.push_back("");
    c["axes"] = std::move(axes);
    return c;
}

// With five spans and both ends attached, span 0 gives 'R', span 4 gives 'L' and the others
// nothing. For a single span the left test comes first, so "both" gives 'R'.
FixedSide cant_side_of(int n, const std::string& cl, int i) {
    if (i == 0 && (cl == CL_LEFT || cl == CL_BOTH)) return 'R';
    if (i == n - 1 && n > 1 && (cl == CL_RIGHT || cl == CL_BOTH)) return 'L';
    if (n == 1 && cl == CL_RIGHT) return 'L';
    return std::nullopt;
}

FixedSide cant_side(const ojson& c, int i) {
    const int n = static_cast<int>(spans_of(c).size());
    return cant_side_of(n, required_text(c, "cantilever", "片持梁の位置"), i);
}

bool is_cantilever(const ojson& c, int i) { return cant_side(c, i).has_value(); }

// The struct gives its pointers no initial value, so a member added there must be added to this
// list too.
SpanView::SpanView(const ojson& span) {
    find_members(span, {{"L", &L}, {"B", &B}, {"D", &D}, {"phi", &phi}, {"EI", &EI}, {"self_auto", &self_auto},
                        {"self_w", &self_w}, {"w_auto", &w_auto}, {"add_top", &add_top}, {"add_bot", &add_bot},
                        {"load_mode", &load_mode}, {"loads", &loads}});
}

CaseView::CaseView(const ojson& c) {
    const ojson* list = nullptr;
    find_members(c, {{"spans", &list}, {"beam_type", &beam_type}, {"method", &method}, {"fix_L", &fix_L},
                     {"fix_R", &fix_R}, {"mapp_L", &mapp_L}, {"mapp_R", &mapp_R},
                     {"mapp_at_support", &mapp_at_support}, {"m0_mode", &m0_mode}, {"kdef", &kdef},
                     {"cant_rot", &cant_rot}, {"cantilever", &cantilever}, {"E", &E}, {"gamma", &gamma}});
    if (!list || !list->is_array()) throw InputError("スパンの情報がありません");
    spans.reserve(list->size());
    for (const auto& s : *list) {
        if (!s.is_object()) throw InputError("スパンの情報が正しくありません");
        spans.emplace_back(s);
    }
}

std::string cantilever_of(const CaseView& c) {
    if (!c.cantilever || !c.cantilever->is_string()) throw InputError(bad_value("片持梁の位置"));
    return c.cantilever->get<std::string>();
}

// Walks left while a span is marked "same" and its neighbour is of the same kind. If span 0 is a
// cantilever and span 1 an ordinary span marked "same", the walk stops at 1 and span 1 uses its
// own list. The returned pointer is never null: a missing list gives the shared empty one.
std::pair<const ojson*, int> effective_loads(const CaseView& c, const std::string& cl, int i) {
    static const ojson empty = ojson::array();
    const int n = static_cast<int>(c.spans.size());
    int k = i;
    while (k > 0 && text_view(c.spans[k].load_mode, "new") == "same" &&
           cant_side_of(n, cl, k).has_value() == cant_side_of(n, cl, k - 1).has_value())
        --k;
    const ojson* loads = c.spans[k].loads;
    if (!loads || !loads->is_array()) return {&empty, k};
    return {loads, k};
}

// The view v ends with this call, but the result does not depend on it: the pointer leads into c
// or to the static empty list.
std::pair<const ojson*, int> effective_loads(const ojson& c, int i) {
    const CaseView v(c);
    return effective_loads(v, cantilever_of(v), i);
}

// The first source that applies wins: the entered self_w when the automatic weight is off, then a
// stored w_auto, then the weight from the section. The unit weight is demanded in the last case
// alone.
double self_weight(const SpanView& s, const ojson* gamma_v) {
    if (!flag_value(s.self_auto, true)) return number_value(s.self_w, "自重").value_or(0.0);
    if (auto w = number_value(s.w_auto, "自重")) return *w;
    const double gamma = required_value(gamma_v, "単位体積重量");
    // A negative unit weight would lift the beam and lessen every check.
    if (!(gamma >= 0)) throw InputError("単位体積重量 γ を確認してください");
    const double B = required_value(s.B, "梁幅 B");
    const double D = required_value(s.D, "梁成 D");
    const double add = number_value(s.add_top, "梁上増打").value_or(0.0) + number_value(s.add_bot, "梁下増打").value_or(0.0);
    // Millimetres become metres here: 24 with B 550, D 900 and an addition of 50 gives 24 * 0.55 *
    // 0.95 = 12.54. A negative addition larger than D gives 0, not an upward load.
    return gamma * (B / 1000.0) * std::max((D + add) / 1000.0, 0.0);
}

double self_weight(const ojson& c, int i) {
    // A negative i turns into a huge index, so at() refuses it just like one past the end.
    return self_weight(SpanView(spans_of(c).at(static_cast<size_t>(i))), member(c, "gamma"));
}

std::string axis_name(const ojson& c, int j) {
    auto ax = c.is_object() ? c.find("axes") : c.end();
    if (c.is_object() && ax != c.end() && ax->is_array() && j >= 0 && j < static_cast<int>(ax->size()) &&
        (*ax)[j].is_string()) {
        // Blanks around a name are never part of it: span buttons, lists and the report agree.
        const QString name = trim_blanks(QString::fromStdString((*ax)[j].get<std::string>()));
        if (!name.isEmpty()) return name.toStdString();
    }
    // An index outside the list and a name that is not text end here too; joint 0 is then shown as
    // 1.
    return std::to_string(j + 1);
}

std::string span_name(const ojson& c, int i) { return axis_name(c, i) + "-" + axis_name(c, i + 1); }

std::string span_label(const ojson& c, int i) { return "【" + span_name(c, i) + "】"; }

}  // namespace torvi::beam
