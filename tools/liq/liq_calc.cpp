/*
 * Calculates the liquefaction judgement of one case. Stored JSON is brought to the current keys by
 * upgrade_case, its layer texts are turned into numbers by numeric_case, and the whole is checked
 * into a LiqInput by parse_case. calculate then sums the stresses downwards, derives resistance,
 * strain and β for the layers that qualify, compares them with each acceleration, and lets
 * acc_summary add up the layers. Bad input stops the run with an InputError whose text names the
 * value or row; a case without any layer to judge is no error and gives a warning and empty ranks.
 */
#include "tools/liq/liq_calc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QString>

#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::liq {

const std::vector<double> CURVE_GAMMAS = {2.0, 5.0, 10.0};
const std::vector<double> ACCELS = {150.0, 200.0, 300.0};
const std::vector<double> DEF_ACCELS = {150.0, 200.0};
const std::vector<std::pair<double, double>> DNF_PTS = {{5, 0}, {10, 6}, {20, 8}, {50, 11}};
const std::map<std::string, BetaCoef> BETA_COEF = {
    {"0-10", {2.85, 25.6, 0.11, 2.01}},
    {"10-20", {2.96, 22.5, 0.26, 1.33}},
};
// Strain levels in percent from large to small. gamma_cy depends on this order, since the Na read
// from the curves then rises with the index, and each level must be a key of GCY_CURVES.
const std::vector<double> GCY_LEVELS = {8.0, 4.0, 2.0, 1.0, 0.5};
const std::map<double, Curve> GCY_CURVES = {
    {8.0,
     {{0.05, 0}, {0.11, 3.67}, {0.12, 3.92}, {0.13, 4.15}, {0.14, 4.31}, {0.15, 4.45}, {0.16, 4.56},
      {0.17, 4.66}, {0.18, 4.74}, {0.19, 4.79}, {0.2, 4.83}, {0.21, 4.87}, {0.22, 4.89}, {0.23, 4.92},
      {0.24, 4.95}, {0.25, 4.96}, {0.26, 4.97}, {0.27, 5}, {0.28, 5.01}, {0.29, 5.03}, {0.3, 5.03},
      {0.31, 5.03}, {0.32, 5.03}, {0.33, 5.03}, {0.34, 5.03}, {0.35, 5.03}, {0.36, 5.03}, {0.37, 5.03},
      {0.38, 5.03}, {0.39, 5.03}, {0.4, 5.03}, {0.41, 5.03}, {0.42, 5.03}, {0.43, 5.03}, {0.44, 5.03},
      {0.45, 5.03}, {0.5, 5.03}}},
    {4.0,
     {{0.05, 0}, {0.11, 5.21}, {0.12, 5.66}, {0.13, 6.06}, {0.14, 6.4}, {0.15, 6.7}, {0.16, 6.94},
      {0.17, 7.16}, {0.18, 7.35}, {0.19, 7.5}, {0.2, 7.65}, {0.21, 7.76}, {0.22, 7.84}, {0.23, 7.92},
      {0.24, 8.01}, {0.25, 8.08}, {0.26, 8.12}, {0.27, 8.18}, {0.28, 8.22}, {0.29, 8.27}, {0.3, 8.31},
      {0.31, 8.34}, {0.32, 8.36}, {0.33, 8.36}, {0.34, 8.36}, {0.35, 8.36}, {0.36, 8.36}, {0.37, 8.37},
      {0.38, 8.38}, {0.39, 8.38}, {0.4, 8.38}, {0.41, 8.38}, {0.42, 8.38}, {0.43, 8.38}, {0.44, 8.38},
      {0.45, 8.38}, {0.5, 8.7}}},
    {2.0,
     {{0.05, 0}, {0.11, 6.94}, {0.12, 7.72}, {0.13, 8.42}, {0.14, 9.07}, {0.15, 9.65}, {0.16, 10.17},
      {0.17, 10.65}, {0.18, 11.11}, {0.19, 11.5}, {0.2, 11.88}, {0.21, 12.2}, {0.22, 12.47}, {0.23, 12.73},
      {0.24, 12.99}, {0.25, 13.22}, {0.26, 13.42}, {0.27, 13.6}, {0.28, 13.77}, {0.29, 13.93}, {0.3, 14.04},
      {0.31, 14.16}, {0.32, 14.27}, {0.33, 14.37}, {0.34, 14.47}, {0.35, 14.54}, {0.36, 14.62}, {0.37, 14.66},
      {0.38, 14.7}, {0.39, 14.74}, {0.4, 14.75}, {0.41, 14.8}, {0.42, 14.8}, {0.43, 14.8}, {0.44, 14.8},
      {0.45, 14.8}, {0.5, 15.2}}},
    {1.0,
     {{0.05, 0}, {0.11, 7.52}, {0.12, 8.81}, {0.13, 9.86}, {0.14, 10.87}, {0.15, 11.8}, {0.16, 12.65},
      {0.17, 13.44}, {0.18, 14.19}, {0.19, 14.79}, {0.2, 15.38}, {0.21, 15.88}, {0.22, 16.31}, {0.23, 16.75},
      {0.24, 17.13}, {0.25, 17.48}, {0.26, 17.81}, {0.27, 18.07}, {0.28, 18.33}, {0.29, 18.57}, {0.3, 18.77},
      {0.31, 18.98}, {0.32, 19.16}, {0.33, 19.31}, {0.34, 19.46}, {0.35, 19.59}, {0.36, 19.73}, {0.37, 19.84},
      {0.38, 19.96}, {0.39, 20.07}, {0.4, 20.15}, {0.41, 20.24}, {0.42, 20.31}, {0.43, 20.39}, {0.44, 20.48},
      {0.45, 20.54}, {0.5, 21.3}}},
    {0.5,
     {{0.05, 0}, {0.11, 8.37}, {0.12, 9.64}, {0.13, 10.82}, {0.14, 11.96}, {0.15, 13.03}, {0.16, 14.03},
      {0.17, 14.96}, {0.18, 15.86}, {0.19, 16.61}, {0.2, 17.34}, {0.21, 18.03}, {0.22, 18.62}, {0.23, 19.24},
      {0.24, 19.75}, {0.25, 20.25}, {0.26, 20.73}, {0.27, 21.14}, {0.28, 21.55}, {0.29, 21.94}, {0.3, 22.26},
      {0.31, 22.61}, {0.32, 22.89}, {0.33, 23.14}, {0.34, 23.39}, {0.35, 23.61}, {0.36, 23.83}, {0.37, 24.02},
      {0.38, 24.2}, {0.39, 24.37}, {0.4, 24.49}, {0.41, 24.63}, {0.42, 24.75}, {0.43, 24.85}, {0.44, 24.94},
      {0.45, 25.02}, {0.5, 25.9}}},
};
// Upper limits, inclusive and rising; the entry without a limit takes the rest. A sum of 0 is なし,
// 5 is 軽微 and 5.1 is 小.
const RankTable DCY_RANKS = {
    {0.0, "なし"}, {5.0, "軽微"}, {10.0, "小"}, {20.0, "中"}, {40.0, "大"}, {std::nullopt, "甚大"},
};
const RankTable PL_RANKS = {
    {0.0, "かなり低い（ランクⅣ）"},
    {5.0, "低い（ランクⅢ）"},
    {15.0, "高い（ランクⅡ）"},
    {std::nullopt, "極めて高い（ランクⅠ）"},
};
const char* const NO_RANK = "－";

namespace {

const char* const NO_LAYERS = "土質データ（深度・N値・γ・Fc）を入力してください";
const char* const NO_ACCEL = "検討する水平加速度（150・200・300gal）を1つ以上チェックしてください";
const char* const NO_TARGET =
    "判定の対象の層がありません（Fc を入力した、Fc < 35%・地下水位より深い・深度 20m 以下の層が対象）";

std::string row_prefix(size_t k) { return "土質データ " + std::to_string(k) + " 行目："; }

// A missing key, null and a text of blanks all count as blank; the number 0 does not.
bool is_blank(const ojson* v) {
    if (v == nullptr || v->is_null()) return true;
    return v->is_string() && trim_blanks(QString::fromStdString(v->get<std::string>())).isEmpty();
}

const ojson* find(const ojson& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// A stored value read as a finite number: a JSON number or a text holding one.
std::optional<double> as_number(const ojson* v) {
    const entry::Reading r = entry::read(v);
    return r.kind == entry::Reading::Kind::number ? std::optional<double>(r.value) : std::nullopt;
}

// What the upgrade keeps of a typed value: blank as "", a number or a numeric text as the
// number, anything else unchanged (a number that is not finite as its text, so that it can be
// written back and named by the numeric copy).
ojson kept_value(const ojson* v) {
    if (is_blank(v)) return "";
    if (v->is_number()) {
        const double x = v->get<double>();
        if (!finite(x)) return float_text(x);
        return *v;
    }
    if (auto x = as_number(v)) return *x;
    return *v;
}

double layer_value(const ojson* v, size_t k, const std::string& name) {
    if (auto x = as_number(v)) return *x;
    throw InputError(row_prefix(k) + name + "を入力してください");
}

// β is 1 from b upwards, where the power would have no positive base. Below it the result is held
// to 0–1: in the upper band Na = 0 gives 2.85 / 25.6^0.11 − 2.01 ≈ −0.015, hence 0, and Na = 10
// gives about 0.10.
double beta_of(double Na, const BetaCoef& co) {
    if (Na >= co.b) return 1.0;
    const double b = co.a / std::pow(co.b - Na, co.c) - co.d;
    return std::clamp(b, 0.0, 1.0);
}

}  // namespace

// ---- cases ------------------------------------------------------------------------------

ojson sample_layers() {
    static const int N[] = {3, 4, 5, 3, 1, 2, 1, 1, 6, 4, 4, 14, 19, 20, 23, 25, 17, 16, 20};
    ojson layers = ojson::array();
    for (int k = 0; k < 19; ++k) {
        ojson l = ojson::object();
        l["z"] = round_half_even(1.3 + k, 2);
        l["N"] = N[k];
        l["g"] = 17.5;
        l["Fc"] = 10.6;
        layers.push_back(std::move(l));
    }
    return layers;
}

// The keys set here are the ones upgrade_case carries over, so a new case value has to get its
// default here or it is lost on conversion.
ojson new_case(const std::string& title) {
    ojson c = ojson::object();
    c["title"] = title;
    c["M"] = 7.5;
    c["gwl"] = 0.3;
    c["accels"] = ojson::array({150.0, 200.0});
    c["split_gwl"] = false;
    c["layers"] = sample_layers();
    c["comment"] = "";
    c["comment_print"] = true;
    return c;
}

ojson blank_case() {
    ojson c = new_case("");
    c["layers"] = ojson::array();
    return c;
}

ojson upgrade_case(const ojson& d) {
    ojson c = new_case();
    if (!d.is_object()) {
        c["layers"] = ojson::array();
        c["accels"] = sel_accels(c);
        return c;
    }
    // Walks the default's keys, not the stored ones: missing keys keep their default and unknown
    // keys are left behind.
    for (auto& [key, value] : c.items())
        if (const ojson* v = find(d, key.c_str())) value = *v;
    for (const char* key : {"M", "gwl"})
        if (c[key].is_number() && !finite(c[key].get<double>())) c[key] = float_text(c[key].get<double>());

    ojson layers = ojson::array();
    // A missing or null list ends as an empty one, so the sample layers of new_case never show up
    // as the user's data.
    const ojson* stored = find(d, "layers");
    if (stored != nullptr && !stored->is_null()) {
        if (!stored->is_array()) throw InputError("土質データの形式が正しくありません");
        // Older files kept one fines content for all layers of a case.
        const ojson* case_fc = find(d, "Fc");
        if (is_blank(case_fc)) case_fc = nullptr;
        size_t k = 0;
        for (const auto& l : *stored) {
            // Counted before any row is skipped, so a message names the position in the stored
            // list.
            ++k;
            if (!l.is_object()) throw InputError(row_prefix(k) + "データの形式が正しくありません");
            const ojson* own_fc = find(l, "Fc");
            // Only a layer with nothing in it is dropped: a blank depth beside other values is
            // something typed, which the numeric copy names.
            if (is_blank(find(l, "z")) && is_blank(find(l, "N")) && is_blank(find(l, "g")) && is_blank(own_fc))
                continue;
            ojson layer = ojson::object();
            layer["z"] = kept_value(find(l, "z"));
            layer["N"] = kept_value(find(l, "N"));
            layer["g"] = kept_value(find(l, "g"));
            // The layer's own key wins even when blank. With 12 stored for the case, a layer
            // without an Fc key gets 12, while one holding an empty Fc stays blank.
            layer["Fc"] = kept_value(own_fc != nullptr ? own_fc : case_fc);
            layers.push_back(std::move(layer));
        }
    }
    c["layers"] = std::move(layers);
    ojson accels = ojson::array();
    for (double a : sel_accels(c)) accels.push_back(a);
    c["accels"] = std::move(accels);
    return c;
}

// Works on a copy and replaces its layers alone; M and gwl stay as typed and are read by num in
// parse_case. Only readability is tested here, the ranges follow in parse_layers. The first bad
// row ends the conversion.
ojson numeric_case(const ojson& c) {
    ojson n = c;
    ojson layers = ojson::array();
    if (const ojson* stored = find(c, "layers"); stored != nullptr && stored->is_array()) {
        size_t k = 0;
        for (const auto& l : *stored) {
            ++k;
            if (!l.is_object()) throw InputError(row_prefix(k) + "データの形式が正しくありません");
            ojson layer = ojson::object();
            for (auto [key, name] : {std::pair{"z", "深度"}, {"N", "N 値"}, {"g", "γ"}}) {
                const ojson* v = find(l, key);
                if (is_blank(v)) throw InputError(row_prefix(k) + name + "を入力してください");
                auto x = as_number(v);
                if (!x) throw InputError(row_prefix(k) + name + "を数値で入力してください");
                layer[key] = *x;
            }
            const ojson* fc = find(l, "Fc");
            if (is_blank(fc)) {
                // A blank Fc is allowed: the layer still adds to the stresses but calculate leaves
                // it unjudged.
                layer["Fc"] = "";
            } else if (auto x = as_number(fc)) {
                layer["Fc"] = *x;
            } else {
                throw InputError(row_prefix(k) + "Fcは数値で入力してください（空欄も可）");
            }
            layers.push_back(std::move(layer));
        }
    }
    n["layers"] = std::move(layers);
    return n;
}

// A single value counts as a list of one. Numeric texts are read too, so [300, "150", 150, 120]
// becomes 150 and 300: the duplicate and the unknown value drop out.
std::vector<double> sel_accels(const ojson& c) {
    const ojson* v = find(c, "accels");
    if (v == nullptr || v->is_null()) return DEF_ACCELS;
    std::vector<const ojson*> entries;
    if (v->is_array())
        for (const auto& e : *v) entries.push_back(&e);
    else
        entries.push_back(v);
    std::vector<double> out;
    for (const ojson* e : entries) {
        auto x = as_number(e);
        if (!x || std::find(ACCELS.begin(), ACCELS.end(), *x) == ACCELS.end()) continue;
        if (std::find(out.begin(), out.end(), *x) == out.end()) out.push_back(*x);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// pos refuses only values below zero, so a water level of 0 passes; parse_case adds the stricter
// bound for M.
double num(const ojson& c, const std::string& key, const std::string& name, bool pos) {
    const ojson* v = find(c, key.c_str());
    auto x = as_number(v);
    // A value that is there but is no number is told apart from a missing one.
    if (!x && !is_blank(v)) throw InputError(name + " を数値で入力してください");
    if (!x) throw InputError(name + "を入力してください");
    if (pos && *x < 0) throw InputError(name + "は正の値を入力してください");
    return *x;
}

// ---- typed input ------------------------------------------------------------------------

namespace {

bool read_split(const ojson& c) {
    const ojson* split = find(c, "split_gwl");
    return split != nullptr && ((split->is_boolean() && split->get<bool>()) ||
                                (split->is_number() && split->get<double>() != 0.0));
}

// The layers row by row: their values, then the depth order.
std::vector<LayerInput> parse_layers(const ojson& layers) {
    std::vector<LayerInput> out;
    // Starting from the surface, each depth must exceed the one before, so the first must be
    // greater than 0 and no layer has zero thickness.
    double z0 = 0.0;
    size_t k = 0;
    for (const auto& l : layers) {
        ++k;
        if (!l.is_object()) throw InputError(row_prefix(k) + "データの形式が正しくありません");
        LayerInput li;
        li.z_m = layer_value(find(l, "z"), k, "深度");
        if (li.z_m <= z0) throw InputError(row_prefix(k) + "深度は上の行より深くしてください");
        if (li.z_m > entry::sane::LENGTH_M) throw InputError(row_prefix(k) + "深度は 1000 m 以下の値を入力してください");
        li.N = layer_value(find(l, "N"), k, "N 値");
        if (li.N < 0) throw InputError(row_prefix(k) + "N 値は正の値を入力してください");
        li.g_kN_m3 = layer_value(find(l, "g"), k, "γ");
        if (li.g_kN_m3 <= 0) throw InputError(row_prefix(k) + "γは0より大きい値を入力してください");
        const ojson* fc = find(l, "Fc");
        if (!is_blank(fc)) {
            auto x = as_number(fc);
            if (!x) throw InputError(row_prefix(k) + "Fcは数値で入力してください（空欄も可）");
            // A fines content beyond 100 % is a slip (106 typed for 10.6) that would leave the
            // layer unjudged as "Fc ≧ 35%" without a word.
            if (*x < 0 || *x > 100) throw InputError(row_prefix(k) + "Fcは0〜100の値を入力してください");
            li.Fc_pct = *x;
        }
        out.push_back(li);
        z0 = li.z_m;
    }
    return out;
}

}  // namespace

LiqInput parse_case(const ojson& c) {
    LiqInput in;
    const ojson* layers = find(c, "layers");
    if (layers == nullptr || !layers->is_array() || layers->empty()) throw InputError(NO_LAYERS);
    in.M = num(c, "M", "マグニチュード M", true);
    // rn = 0.1 (M - 1) is zero or negative for M <= 1, which would make every layer read as safe.
    if (in.M <= 1.0) throw InputError("マグニチュード Mは1より大きい値を入力してください");
    // An earthquake beyond any magnitude, or a water level below any boring, is a slip of the
    // keyboard; the level would leave every layer unjudged and read as no liquefaction.
    if (in.M > 10.0) throw InputError("マグニチュード Mは10以下の値を入力してください");
    in.gwl_m = num(c, "gwl", "地下水位", true);
    if (in.gwl_m > entry::sane::LENGTH_M) throw InputError("地下水位は 1000 m 以下の値を入力してください");
    in.split_gwl = read_split(c);
    in.accels_gal = sel_accels(c);
    if (in.accels_gal.empty()) throw InputError(NO_ACCEL);
    in.layers = parse_layers(*layers);
    return in;
}

// ---- pieces -----------------------------------------------------------------------------

std::vector<LayerResult> stresses(const std::vector<LayerInput>& layers, double gwl, bool split_gwl) {
    std::vector<LayerResult> rows;
    rows.reserve(layers.size());
    // sz and szp are running sums, so each row holds the stresses at the lower edge of its layer,
    // with everything above included.
    double z0 = 0.0, sz = 0.0, szp = 0.0;
    size_t k = 0;
    for (const auto& l : layers) {
        ++k;
        if (l.z_m <= z0) throw InputError(row_prefix(k) + "深度は上の行より深くしてください");
        const double H = l.z_m - z0;
        const double g = l.g_kN_m3;
        sz += g * H;
        if (split_gwl) {
            // dry is the part of the layer above the water level, held between 0 and H. For a
            // first layer to 1.3 m with γ 17.5, water at 0.3 m and GW 9.8, it is 0.3 m: 17.5 × 0.3
            // + 7.7 × 1.0 = 12.95.
            const double dry = std::min(std::max(gwl - z0, 0.0), H);
            szp += g * dry + (g - GW) * (H - dry);
        } else {
            // Without the split the lower edge decides for the whole layer: the same layer gives
            // 7.7 × 1.3 = 10.01. An edge exactly at the water level still counts as dry.
            szp += (gwl < l.z_m ? g - GW : g) * H;
        }
        if (!finite(sz) || !finite(szp))
            throw InputError(row_prefix(k) + "土被り圧が計算できません（深度・γを確認してください）");
        LayerResult r;
        r.z = l.z_m;
        r.h = H;
        r.N = l.N;
        r.g = g;
        r.gp = gwl < l.z_m ? g - GW : g;
        r.sz = sz;
        r.szp = szp;
        r.Fc = l.Fc_pct;
        rows.push_back(std::move(r));
        z0 = l.z_m;
    }
    return rows;
}

// Needs no M and no accelerations, and takes a blank water level as 0, so stresses can be had from
// a case calculate would refuse. Layers that are there must still be valid.
std::vector<LayerResult> stresses(const ojson& c) {
    const double gwl = is_blank(find(c, "gwl")) ? 0.0 : num(c, "gwl", "地下水位");
    const ojson* layers = find(c, "layers");
    if (layers == nullptr || !layers->is_array()) return {};
    return stresses(parse_layers(*layers), gwl, read_split(c));
}

// Flat outside the table: 0 below 5 % and 11 above 50 %. For 10.6 % it lies between (10, 6) and
// (20, 8): 6 + 2 × 0.6 / 10 = 6.12.
double delta_nf(double Fc) {
    if (Fc < DNF_PTS.front().first) return 0.0;
    for (size_t i = 1; i < DNF_PTS.size(); ++i) {
        const auto [x0, y0] = DNF_PTS[i - 1];
        const auto [x1, y1] = DNF_PTS[i];
        if (x1 >= Fc) return y0 + (y1 - y0) * (Fc - x0) / (x1 - x0);
    }
    return DNF_PTS.back().second;
}

// gamma is the strain in percent. The power term matters only for high Na: with gamma 5 the
// divisor is 80.72, so Na = 9 gives 0.48 + 0.0007 and Na = 25 gives 0.80 + 0.88, each then times
// A_CR. A negative Na counts as 0.
double resist_ratio(double Na, double gamma) {
    const double r = 16.0 * std::sqrt(std::max(Na, 0.0));
    return A_CR * (r / 100.0 + std::pow(r / (94.0 - 19.0 * std::log10(gamma)), 14));
}

double _curve_na(const Curve& curve, double t) {
    if (t <= curve.front().first) return curve.front().second;
    for (size_t i = 1; i < curve.size(); ++i) {
        const auto [t0, n0] = curve[i - 1];
        const auto [t1, n1] = curve[i];
        if (t1 >= t) return n0 + (n1 - n0) * (t - t0) / (t1 - t0);
    }
    return curve.back().second;
}

// Returns the strain in percent and a flag: ge8 for at least 8 %, lt05 for under 0.5 % (strain 0),
// empty for a value read between two curves.
std::pair<double, std::string> gamma_cy(double Na, double td) {
    if (td <= 0.05) return {0.0, "lt05"};
    // The five curves in the order they are read, looked up once.
    static const std::array<const Curve*, 5> curves = [] {
        std::array<const Curve*, 5> a{};
        for (size_t i = 0; i < a.size(); ++i) a[i] = &GCY_CURVES.at(GCY_LEVELS[i]);
        return a;
    }();
    std::array<double, 5> na{};
    for (size_t i = 0; i < na.size(); ++i) na[i] = _curve_na(*curves[i], td);
    if (Na <= na.front()) return {8.0, "ge8"};
    if (Na > na.back() + 1e-9) return {0.0, "lt05"};
    for (size_t i = 1; i < na.size(); ++i) {
        if (Na <= na[i]) {
            // Interpolates the logarithm of the strain. At ratio 0.2 the curves lie at 4.83, 7.65,
            // 11.88, 15.38 and 17.34; Na = 10 falls between 4 % and 2 %, t = 2.35 / 4.23 = 0.556,
            // and the strain is 4 × 0.5^0.556 ≈ 2.72 %.
            const double g0 = GCY_LEVELS[i - 1], g1 = GCY_LEVELS[i];
            const double t = na[i] > na[i - 1] ? (Na - na[i - 1]) / (na[i] - na[i - 1]) : 1.0;
            const double lg = std::log10(g0) + (std::log10(g1) - std::log10(g0)) * t;
            return {std::pow(10.0, lg), ""};
        }
    }
    return {0.0, "lt05"};
}

// A depth of exactly 10 m belongs to the deeper band. The band is returned too, as the key for
// BETA_COEF.
std::pair<double, std::string> beta_value(double Na, double z) {
    const std::string key = z < 10.0 ? "0-10" : "10-20";
    return {beta_of(Na, BETA_COEF.at(key)), key};
}

std::vector<std::pair<double, double>> beta_curve(const std::string& key, int n, double na_max) {
    const BetaCoef& co = BETA_COEF.at(key);
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < n; ++k) {
        const double Na = n > 1 ? na_max * k / (n - 1) : 0.0;
        pts.emplace_back(Na, beta_of(Na, co));
    }
    return pts;
}

// The small allowance keeps a sum that rounding lifted just over a limit in the lower rank.
std::string rank(double v, const RankTable& table) {
    for (const auto& [limit, text] : table)
        if (!limit || v <= *limit + 1e-12) return text;
    return table.back().second;
}

// ---- judgement --------------------------------------------------------------------------

AccSummary acc_summary(const std::vector<LayerResult>& rows, const std::vector<int>& targets, double a) {
    AccSummary s;
    for (int i : targets) {
        const LayerResult& r = rows.at(static_cast<size_t>(i));
        const AccResult& x = r.acc.at(a);
        if (x.liq) {
            ++s.n_liq;
            s.H_liq += r.h;
        }
        // Of equal smallest factors the shallower layer is named.
        if (!s.FLmin || x.FL < *s.FLmin || (x.FL == *s.FLmin && r.z < *s.zmin)) {
            s.FLmin = x.FL;
            s.zmin = r.z;
        }
        s.Dcy += x.dcy;
        s.PL += x.pl;
    }
    // Without targets the sums are 0, which rank would call なし or the lowest class; the dash shows
    // that nothing was judged.
    s.dcy_text = targets.empty() ? NO_RANK : rank(s.Dcy, DCY_RANKS);
    s.pl_text = targets.empty() ? NO_RANK : rank(s.PL, PL_RANKS);
    return s;
}

namespace {

// Every figure of the result; FL alone may be +infinity (no stress ratio), as the tables print it.
void check_finite(const LiqResult& R) {
    entry::FiniteCheck fin;
    fin({R.M, R.gwl, R.rn});
    for (const LayerResult& r : R.rows) {
        fin({r.z, r.h, r.N, r.g, r.gp, r.sz, r.szp, r.rd, r.N1, r.dNf, r.Na, r.tl, r.W, r.beta, r.E0})(r.Fc);
        for (const auto& [a, x] : r.acc) {
            fin({x.td, x.gcy, x.dcy, x.pl});
            if (!(x.FL > 0 && std::isinf(x.FL))) fin(x.FL);
        }
    }
    for (const auto& [a, s] : R.summ) {
        fin({s.H_liq, s.Dcy, s.PL})(s.zmin);
        if (s.FLmin && !(*s.FLmin > 0 && std::isinf(*s.FLmin))) fin(*s.FLmin);
    }
    fin.require();
}

}  // namespace

LiqResult calculate(const LiqInput& in) {
    LiqResult R;
    R.M = in.M;
    R.gwl = in.gwl_m;
    R.accels = in.accels_gal;
    R.rows = stresses(in.layers, in.gwl_m, in.split_gwl);
    R.rn = 0.1 * (in.M - 1.0);
    for (size_t i = 0; i < R.rows.size(); ++i) {
        LayerResult& r = R.rows[i];
        // The first reason that applies is the one shown. The allowance keeps a layer ending at 20
        // m in the judgement despite rounding.
        if (r.z > Z_MAX + 1e-9)
            r.why = "20m を超える";
        else if (!r.Fc)
            r.why = "Fc 未入力";
        else if (*r.Fc >= FC_MAX)
            r.why = "Fc ≧ 35%";
        else if (r.z <= in.gwl_m)
            r.why = "地下水位より浅い";
        r.target = r.why.empty();
        // Other layers keep their stresses, but their acc stays empty and R.targets does not list
        // them.
        if (!r.target) continue;
        const std::string depth = "深度 " + fmt_g(r.z) + " m：";
        // A γ below that of water can bring szp to 0 or less, and both the root and the stress
        // ratio divide by it.
        if (r.szp <= 0)
            throw InputError(depth + "有効土被り圧 σ'z が 0 以下です（γ・地下水位を確認してください）");
        r.rd = 1.0 - 0.015 * r.z;
        // Refers N to an effective stress of 100: at 25 the factor is √4 = 2.
        r.N1 = r.N * std::sqrt(100.0 / r.szp);
        r.dNf = delta_nf(*r.Fc);
        r.Na = r.N1 + r.dNf;
        r.tl = resist_ratio(r.Na);
        // The 14th power overflows for a huge N; an infinite resistance would read as safe.
        if (!finite(r.tl))
            throw InputError(depth + "液状化抵抗比 τL/σ'z が計算できません（N 値を確認してください）");
        r.W = 10.0 - 0.5 * r.z;
        std::tie(r.beta, r.beta_key) = beta_value(r.Na, r.z);
        r.E0 = E0_COEF * r.N * r.beta;
        for (double a : in.accels_gal) {
            AccResult x;
            // a / 100 turns gal into m/s². With M 7.5, 200 gal, sz / szp = 2 and z = 10 m (rd
            // 0.85) this is 0.65 × 2 / G × 2 × 0.85 = 2.21 / G.
            x.td = R.rn * (a / 100.0) / G * (r.sz / r.szp) * r.rd;
            x.FL = x.td > 0 ? r.tl / x.td : std::numeric_limits<double>::infinity();
            std::tie(x.gcy, x.gflag) = gamma_cy(r.Na, x.td);
            // A factor of exactly 1 counts as liquefying.
            x.liq = x.FL <= 1.0;
            // Percent times metres gives centimetres: 2 % over 1.5 m adds 3. gcy itself is kept
            // even for a layer that does not liquefy.
            x.dcy = x.liq ? x.gcy * r.h : 0.0;
            // Factors above 1, also infinity, are cut to 1 and add nothing; FL 0.6 at 10 m depth
            // (W 5) over 1 m adds 0.4 × 5 × 1 = 2.
            x.pl = (1.0 - std::min(1.0, x.FL)) * r.W * r.h;
            r.acc[a] = x;
        }
        R.targets.push_back(static_cast<int>(i));
    }
    if (R.targets.empty()) R.warn.push_back(NO_TARGET);
    // Runs after the layer loop, as acc_summary reads the finished acc entries; with no targets it
    // still makes a summary for each acceleration.
    for (double a : in.accels_gal) R.summ[a] = acc_summary(R.rows, R.targets, a);
    check_finite(R);
    return R;
}

LiqResult calculate(const ojson& c) { return calculate(parse_case(c)); }

// Returns the first acceleration in the order of acc at which the layer liquefies, which is the
// lowest when that order rises.
std::optional<double> liq_level(const LayerResult& r) {
    if (!r.target) return std::nullopt;
    for (const auto& [a, x] : r.acc)
        if (x.FL <= 1.0) return a;
    return std::nullopt;
}

namespace {

// JSON has no infinity, so an FL without a stress ratio goes out as text; readers must expect
// either type.
ojson number_json(double x) {
    if (finite(x)) return x;
    return float_text(x);
}

ojson opt_json(const std::optional<double>& x) { return x ? number_json(*x) : ojson(nullptr); }

}  // namespace

ojson to_json(const LiqResult& R) {
    ojson out = ojson::object();
    out["M"] = R.M;
    out["gwl"] = R.gwl;
    out["rn"] = R.rn;
    out["accels"] = R.accels;
    out["warn"] = R.warn;
    ojson summ = ojson::object();
    for (const auto& [a, s] : R.summ) {
        summ[fmt_g(a)] = {{"n_liq", s.n_liq},       {"H_liq", s.H_liq}, {"FLmin", opt_json(s.FLmin)},
                          {"zmin", opt_json(s.zmin)}, {"Dcy", s.Dcy},     {"dcy_text", s.dcy_text},
                          {"PL", s.PL},               {"pl_text", s.pl_text}};
    }
    out["summ"] = std::move(summ);
    ojson rows = ojson::array();
    for (const auto& r : R.rows) {
        ojson j = {{"z", r.z},   {"h", r.h},     {"N", r.N},          {"g", r.g},
                   {"gp", r.gp}, {"sz", r.sz},   {"szp", r.szp},      {"Fc", opt_json(r.Fc)},
                   {"target", r.target}, {"why", r.why}};
        ojson acc = ojson::object();
        for (const auto& [a, x] : r.acc)
            acc[fmt_g(a)] = {{"td", x.td},     {"FL", number_json(x.FL)}, {"liq", x.liq}, {"gcy", x.gcy},
                             {"gflag", x.gflag}, {"dcy", x.dcy},           {"pl", x.pl}};
        j["acc"] = std::move(acc);
        // These figures are set only for judged layers, so the keys are left out elsewhere; a
        // reader has to look at target first.
        if (r.target) {
            for (auto [k, v] : {std::pair{"rd", r.rd}, {"N1", r.N1}, {"dNf", r.dNf}, {"Na", r.Na}, {"tl", r.tl},
                                {"W", r.W}, {"beta", r.beta}})
                j[k] = v;
            j["beta_key"] = r.beta_key;
            j["E0"] = r.E0;
        }
        rows.push_back(std::move(j));
    }
    out["rows"] = std::move(rows);
    return out;
}

}  // namespace torvi::liq
