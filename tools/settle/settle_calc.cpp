/*
 * Computes the immediate settlement of layered ground under a rectangular foundation and the
 * ground spring values that follow from it. read_input turns a stored case into checked, typed
 * values, and throws InputError with the name of the offending value at the first problem.
 * calculate then derives a stiffness and depth factors for each layer, and repeats the settlement
 * pass with strain-reduced moduli until the corner settlements stop changing or the pass limit is
 * reached. to_json writes the result for storage. Results are passed by value, and the only shared
 * data are constants.
 */
#include "tools/settle/settle_calc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QString>

#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::settle {

// Serves twice: new_case copies it into the case, and soil_map falls back on it for a case without
// a table of its own. The layers of new_case refer to these names, so renaming one here means
// renaming it there too.
const std::vector<SoilRow> SOIL_TABLE = {
    {"表土", 17.0, 0.5},       {"シルト", 17.5, 0.5},   {"砂質シルト", 18.0, 0.5}, {"シルト質細砂", 18.0, 0.3},
    {"微細砂", 18.5, 0.3},     {"細砂", 19.5, 0.3},     {"中砂", 20.0, 0.3},       {"粗砂", 20.0, 0.3},
    {"砂礫", 21.0, 0.3},       {"粘土", 16.0, 0.5},     {"関東ローム", 15.0, 0.5}, {"高有機質土", 13.0, 0.5},
    {"軽石", 9.0, 0.0},
};

// These factors multiply the shear wave velocity, which enters the modulus squared: 1.3 raises the
// modulus by 1.69. read_input does not compare a case's factor with the lists.
const std::vector<FactorChoice> YG_LIST = {{"沖積層", 1.0}, {"洪積層", 1.3}};
// Two entries share 1.1, so a stored factor alone does not tell which name was chosen.
const std::vector<FactorChoice> ST_LIST = {{"粘性土", 1.0}, {"砂質土", 1.1}, {"砂礫土", 1.1}, {"礫質土", 1.4}};

// A is a value of its own, not B·L: 29.2·29.2 would be 852.64. The load is spread over A, giving q
// = 227584 / 722.49, about 315 kN/m2.
ojson new_case(const std::string& title) {
    ojson c = ojson::object();
    c["title"] = title;
    c["B"] = 29.2;
    c["L"] = 29.2;
    c["A"] = 722.49;
    c["N"] = 227584.0;
    c["Df"] = 20.55;
    struct Row {
        double z, N;
        const char* soil;
        double Yg, St;
    };
    // Each z is the depth of a layer's bottom on the same scale as Df, so the values must increase
    // and the first must exceed 20.55.
    static const Row rows[] = {
        {23.7, 53.67, "砂礫", 1.3, 1.1},
        {26.8, 28.67, "シルト", 1.3, 1.0},
        {27.3, 21.0, "軽石", 1.3, 1.0},
        {27.85, 40.0, "シルト質細砂", 1.3, 1.0},
    };
    ojson layers = ojson::array();
    for (const Row& r : rows)
        layers.push_back(ojson{{"z", r.z}, {"N", r.N}, {"soil", r.soil}, {"Yg", r.Yg}, {"St", r.St}});
    c["layers"] = std::move(layers);
    ojson soils = ojson::array();
    // The case gets its own copy, so editing its soils leaves the default table and other cases
    // alone.
    for (const SoilRow& s : SOIL_TABLE) soils.push_back(ojson::array({s.soil, s.gamma_kN_m3, s.nu}));
    c["soils"] = std::move(soils);
    return c;
}

namespace {

// The pointer refers into obj and is valid only while obj lives unchanged. A key holding null is
// found, unlike a missing key.
const ojson* find(const ojson& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// The text of a cell as the case's rules read it: a text trimmed of blanks (the ideographic
// space included), a missing or null cell empty, any other value its JSON text.
std::string cell_text(const ojson* v) {
    if (!v || v->is_null()) return {};
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        // Plain ASCII ends need no trip through QString; names of soils never have them, numbers
        // typed as texts mostly do.
        auto plain = [](unsigned char ch) { return ch > 0x20 && ch < 0x7f; };
        if (!s.empty() && plain(static_cast<unsigned char>(s.front())) && plain(static_cast<unsigned char>(s.back())))
            return s;
        return trim_blanks(QString::fromStdString(s)).toStdString();
    }
    // With the replace handler, invalid UTF-8 inside a nested value is substituted instead of
    // making dump throw.
    return v->dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string layer_name(int k, const char* what) { return "地層 k=" + std::to_string(k) + " の" + what; }

[[noreturn]] void out_of_range(const std::string& what) { entry::refuse_not_finite(what); }

struct SoilConst {
    std::string name;
    double gamma_kN_m3, nu;
};

// The case's soil map: the default table when the case has none; later rows of a name replace
// earlier ones; rows with a blank name are left out.
std::vector<SoilConst> soil_map(const ojson& c) {
    std::vector<SoilConst> map;
    const ojson* soils = find(c, "soils");
    if (!soils) {
        for (const SoilRow& s : SOIL_TABLE) map.push_back({s.soil, s.gamma_kN_m3, s.nu});
        return map;
    }
    // Only a missing key selects the default table; a stored null or any other non-array is
    // refused.
    if (!soils->is_array()) throw InputError("土質定数表の形式が正しくありません");
    int i = 0;
    for (const ojson& row : *soils) {
        // Counts blank rows too, so the number in a message matches the row's position in the
        // stored table.
        ++i;
        if (!row.is_array() || row.size() < 3)
            throw InputError("土質定数表の " + std::to_string(i) + " 行目は［土質, γ, νs］の3項目で入力してください");
        std::string name = cell_text(&row[0]);
        // Skipped before the numbers are read, so leftovers in a nameless row cannot raise an
        // error.
        if (name.empty()) continue;
        const std::string label = "土質定数表の「" + name + "」の";
        // Sign and range are left to read_input, which checks them only for soils that a layer
        // uses. An unused soil with a γ of 0 therefore does not block the calculation, though text
        // that is not a number does.
        const double gamma = _num(row[1], label + " γ", false);
        const double nu = _num(row[2], label + " νs", false);
        auto same = std::find_if(map.begin(), map.end(), [&](const SoilConst& s) { return s.name == name; });
        if (same != map.end())
            *same = {std::move(name), gamma, nu};
        else
            map.push_back({std::move(name), gamma, nu});
    }
    return map;
}

// Halves the sides because the Steinbrenner factors apply to the corner of a rectangle, and the
// foundation's centre is the corner of four B' by L' quarters. With B = L = 29.2, B' is 14.6 and n
// is 1. The divisions come before the checks, which catch whatever zero or infinity they produced.
Cond make_cond(const SettleInput& in) {
    Cond c;
    c.B_m = in.B_m;
    c.L_m = in.L_m;
    c.A_m2 = in.A_m2;
    c.N_kN = in.N_kN;
    c.Df_m = in.Df_m;
    c.Bp_m = in.B_m / 2;
    c.Lp_m = in.L_m / 2;
    c.n = c.Lp_m / c.Bp_m;
    c.q_kN_m2 = in.N_kN / in.A_m2;
    // Extreme sides give B' = 0 or L'/B' of 0 or infinity, extreme loads an infinite q.
    if (!finite(c.n) || c.n <= 0 || c.Bp_m <= 0) out_of_range("L'/B'");
    if (!finite(c.q_kN_m2)) out_of_range("荷重度 q = ΣN / A");
    return c;
}

// Thickness, mid-depth, velocity and initial modulus of a layer whose top is `top_m`.
void layer_moduli(LayerResult& r, const LayerInput& l, double top_m) {
    // Requires a bottom deeper than top_m. Depths here count from the same level as Df, not from
    // the foundation: the first layer of new_case has H = 23.7 - 20.55 = 3.15 and zc = 20.55 +
    // 1.575 = 22.125, and its Vs comes to about 361 m/s.
    r.top_m = top_m;
    r.H_m = l.z_m - top_m;
    r.zc_m = top_m + r.H_m / 2;
    r.Vs_m_s = shear_wave_velocity(l.N, r.zc_m, l.Yg, l.St);
    if (!finite(r.Vs_m_s)) out_of_range(layer_name(l.k, " Vs"));
    r.Es1_kN_m2 = initial_modulus(l.nu, l.gamma_kN_m3, r.Vs_m_s);
    // A modulus of 0 (a velocity that underflowed) would divide the settlement by zero.
    if (!finite(r.Es1_kN_m2) || r.Es1_kN_m2 <= 0) out_of_range(layer_name(l.k, " Es1"));
}

// One pass with the moduli Es: the corner settlements of every layer.
void run_pass(Pass& p, const Cond& cond, const std::vector<LayerResult>& layers) {
    // p.rows must already have one entry per layer with Es filled in; only the settlement fields
    // are written here.
    for (size_t i = 0; i < layers.size(); ++i) {
        PassRow& row = p.rows[i];
        const LayerResult& l = layers[i];
        const double base = cond.q_kN_m2 * cond.Bp_m / row.Es_kN_m2;
        // SE is the settlement down to the layer's bottom and SE1 down to its top, both with this
        // layer's modulus, so their difference is what the layer itself contributes. The factor
        // 1000 turns metres into millimetres.
        row.SE_mm = base * l.Is * 1000;
        row.SE1_mm = base * l.Is1 * 1000;
        row.dc_mm = row.SE_mm - row.SE1_mm;
        // The centre of the foundation is the common corner of its four quarter rectangles.
        row.dm_mm = 4 * row.dc_mm;
        if (!finite(row.SE_mm) || !finite(row.SE1_mm) || !finite(row.dc_mm) || !finite(row.dm_mm))
            out_of_range(layer_name(l.k, "沈下量 SE"));
    }
}

}  // namespace

// An empty cell and unreadable text fail alike with the message for a non-number. The comparison
// is negated so that a NaN is refused together with zero and negatives when a positive value is
// asked for.
double _num(const ojson& value, const std::string& name, bool positive) {
    const entry::Reading r = entry::read(&value);
    const std::optional<double> v = r.kind == entry::Reading::Kind::number ? std::optional<double>(r.value) : std::nullopt;
    if (!v) throw InputError(entry::not_a_number(name));
    if (positive && !(*v > 0)) throw InputError(name + " は正の数値で入力してください");
    return *v;
}

// Checks run from the foundation values through the soil table to the layers, and the first
// failure ends the reading, so the user sees one message at a time.
SettleInput read_input(const ojson& c) {
    if (!c.is_object()) throw InputError("検討データの形式が正しくありません");
    // Static because the lambda below returns a reference to it.
    static const ojson missing;  // null: a missing value reads as an empty one
    auto value = [&](const ojson& obj, const char* key) -> const ojson& {
        const ojson* v = find(obj, key);
        return v ? *v : missing;
    };
    SettleInput in;
    using entry::sane::LENGTH_M;
    in.B_m = entry::at_most(_num(value(c, "B"), "短辺 B"), LENGTH_M, "短辺 B");
    in.L_m = entry::at_most(_num(value(c, "L"), "長辺 L"), LENGTH_M, "長辺 L");
    in.A_m2 = entry::at_most(_num(value(c, "A"), "基礎底面積 A"), LENGTH_M * LENGTH_M, "基礎底面積 A");
    in.N_kN = entry::at_most(_num(value(c, "N"), "支点反力 ΣN"), entry::sane::FORCE, "支点反力 ΣN");
    in.Df_m = entry::at_most(_num(value(c, "Df"), "基礎下端深度 Df"), LENGTH_M, "基礎下端深度 Df");

    const std::vector<SoilConst> soils = soil_map(c);
    // Called for its checks alone; the result is dropped and calculate builds it again. Impossible
    // proportions or loads are thus reported before any layer is looked at.
    make_cond(in);

    // Pointers into c, which stays unchanged during the call.
    std::vector<const ojson*> kept;
    if (const ojson* layers = find(c, "layers")) {
        if (!layers->is_array()) throw InputError("地層の形式が正しくありません");
        int i = 0;
        for (const ojson& row : *layers) {
            ++i;
            if (!row.is_object()) throw InputError("地層の " + std::to_string(i) + " 行目の形式が正しくありません");
            // A row without a depth is dropped whole and its other cells are never read. The
            // numbering below runs over the kept rows only: with the second row blank, the third
            // becomes k=3.
            if (!cell_text(find(row, "z")).empty()) kept.push_back(&row);
        }
    }
    if (kept.empty()) throw InputError("地層を1層以上入力してください");
    if (kept.size() > size_t(MAX_LAYER))
        throw InputError("地層は最大 " + std::to_string(MAX_LAYER) + " 層です");

    // The first layer begins at the foundation's bottom and each later one at the bottom of the
    // layer before it. Requiring a strictly greater depth keeps every thickness above zero, which
    // matters because the strain in calculate is divided by it.
    double top = in.Df_m;
    int k = 2;
    for (const ojson* row : kept) {
        LayerInput l;
        l.k = k;
        l.z_m = entry::at_most(_num(value(*row, "z"), layer_name(k, "下端深度")), LENGTH_M, layer_name(k, "下端深度"));
        if (l.z_m <= top) throw InputError(layer_name(k, "下端深度は上の層（基礎下端）より深くしてください"));
        l.N = _num(value(*row, "N"), layer_name(k, " N値"));
        l.soil = cell_text(find(*row, "soil"));
        // Both names were trimmed by cell_text and must then match exactly. An empty soil always
        // ends in the error, since soil_map keeps no blank names.
        auto s = std::find_if(soils.begin(), soils.end(), [&](const SoilConst& e) { return e.name == l.soil; });
        if (s == soils.end())
            throw InputError(layer_name(k, "土質分類「") + l.soil + "」が土質定数表にありません");
        // A γ of 0 (an emptied cell) would divide by zero, a negative one give negative moduli;
        // νs above 0.5 turns the second Steinbrenner term negative and understates the settlement.
        if (!(s->gamma_kN_m3 > 0))
            throw InputError("土質定数表の「" + s->name + "」の γ は正の数値で入力してください");
        // The lower limit includes 0, which the default table uses for 軽石.
        if (!(s->nu >= 0 && s->nu <= 0.5))
            throw InputError("土質定数表の「" + s->name + "」の νs は 0 以上 0.5 以下で入力してください");
        l.gamma_kN_m3 = s->gamma_kN_m3;
        l.nu = s->nu;
        l.Yg = _num(value(*row, "Yg"), layer_name(k, " Yg"));
        l.St = _num(value(*row, "St"), layer_name(k, " St"));
        // A trial run whose result is discarded, so that a velocity or modulus out of range is
        // refused while the input is being read.
        LayerResult check;
        layer_moduli(check, l, top);
        in.layers.push_back(std::move(l));
        // Read back from the stored layer because l has been moved from.
        top = in.layers.back().z_m;
        ++k;
    }
    return in;
}

// Takes n = L'/B' > 0 and d = depth/B' ≥ 0 and gives the factors for the corner of the loaded
// rectangle. For n = 1 and d = 1 both logarithms are 0.2229, so F1 = 0.4458/π = 0.142, and F2 =
// atan(1/√3)/(2π) = 0.083. At d = 0 both factors are 0, in line with the zero Is1 that calculate
// gives the first layer.
Steinbrenner steinbrenner(double n, double d) {
    constexpr double pi = std::numbers::pi;
    const double n2 = n * n, d2 = d * d;
    const double r1 = std::sqrt(n2 + 1);        // √(n² + 1)
    const double rd = std::sqrt(n2 + d2);       // √(n² + d²)
    const double rd1 = std::sqrt(n2 + d2 + 1);  // √(n² + d² + 1)
    Steinbrenner f;
    f.F1 = (1 / pi) * (n * std::log((1 + r1) * rd / (n * (1 + rd1))) +
                       std::log((n + r1) * std::sqrt(1 + d2) / (n + rd1)));
    // The branch avoids dividing by zero at d = 0, where the term itself tends to 0.
    f.F2 = d > 0 ? (d / (2 * pi)) * std::atan(n / (d * rd1)) : 0.0;
    return f;
}

// For νs = 0.3 the weights are 0.91 and 0.52, so F1 = 0.142 and F2 = 0.083 give about 0.172. At νs
// = 0.5 the second weight is 0, and beyond that it is negative.
double settlement_factor(const Steinbrenner& f, double nu) {
    return (1 - nu * nu) * f.F1 + (1 - nu - 2 * nu * nu) * f.F2;
}

// Share of the initial modulus left at strain ev, a plain ratio and not a percentage. A strain of
// 0.001 leaves about 0.224, and below roughly 0.000036 the cap holds it at 1. Zero or negative
// strain takes the unreduced modulus, because the power would be infinite or undefined.
double modulus_ratio(double ev) { return ev > 0 ? std::min(0.01 * std::pow(ev, -0.45), 1.0) : 1.0; }

double shear_wave_velocity(double N, double zc_m, double Yg, double St) {
    return 69 * std::pow(N, 0.17) * std::pow(zc_m, 0.2) * Yg * St;
}

double initial_modulus(double nu, double gamma_kN_m3, double Vs_m_s) {
    return 2 * (1 + nu) * gamma_kN_m3 / G * (Vs_m_s * Vs_m_s);
}

// Relies on what read_input guarantees, such as increasing depths and usable soil constants, and
// does not repeat those checks; only values that leave the finite range are refused. Input built
// by other means must keep the same rules.
SettleResult calculate(const SettleInput& in) {
    SettleResult r;
    r.cond = make_cond(in);
    const Cond& cond = r.cond;

    r.layers.resize(in.layers.size());
    double top = in.Df_m;
    for (size_t i = 0; i < in.layers.size(); ++i) {
        const LayerInput& l = in.layers[i];
        LayerResult& lr = r.layers[i];
        lr.k = l.k;
        lr.z_m = l.z_m;
        lr.N = l.N;
        lr.soil = l.soil;
        lr.Yg = l.Yg;
        lr.St = l.St;
        lr.nu = l.nu;
        lr.gam_kN_m3 = l.gamma_kN_m3;
        layer_moduli(lr, l, top);
        top = l.z_m;
    }

    Steinbrenner above;
    for (size_t i = 0; i < r.layers.size(); ++i) {
        LayerResult& lr = r.layers[i];
        // Measured from the foundation's bottom, unlike zc_m: the first layer of new_case gets
        // 3.15 / 14.6 = 0.216.
        lr.zb_m = lr.z_m - in.Df_m;
        lr.d = lr.zb_m / cond.Bp_m;
        const Steinbrenner f = steinbrenner(cond.n, lr.d);
        lr.F1 = f.F1;
        lr.F2 = f.F2;
        lr.Is = settlement_factor(f, lr.nu);
        // The layer's top is the bottom of the layer above: its factors with this layer's νs.
        lr.Is1 = i == 0 ? 0.0 : settlement_factor(above, lr.nu);
        if (!finite(lr.d) || !finite(lr.F1) || !finite(lr.F2) || !finite(lr.Is) || !finite(lr.Is1))
            out_of_range(layer_name(lr.k, "沈下係数 Is"));
        // Must follow the Is1 line, which still needs the factors of the layer above. F1 and F2
        // are carried over instead of Is because Is already contains the νs of its own layer.
        above = f;
    }

    const size_t nl = r.layers.size();
    r.iters.reserve(16);
    // Pass 0 uses the unreduced moduli and assigns no ev, ratio or diff, as there is no earlier
    // pass to derive them from.
    Pass first;
    first.it = 0;
    first.rows.resize(nl);
    for (size_t i = 0; i < nl; ++i) first.rows[i].Es_kN_m2 = r.layers[i].Es1_kN_m2;
    run_pass(first, cond, r.layers);
    r.iters.push_back(std::move(first));

    for (int it = 1; it <= MAX_ITER; ++it) {
        Pass p;
        p.it = it;
        p.rows.resize(nl);
        // Refers into r.iters, so it must not be used after p is appended below, when the vector
        // may reallocate.
        const Pass& prev = r.iters.back();
        for (size_t i = 0; i < nl; ++i) {
            const PassRow& pr = prev.rows[i];
            PassRow& row = p.rows[i];
            // Weighted mean of corner and centre settlement over the layer's thickness, with 1000
            // converting millimetres to metres. With dc = 1, dm = 4 and H = 3.15 the mean is 1.6
            // mm and the strain 0.00051, which leaves a ratio of about 0.30.
            const double ev = (4 * pr.dc_mm + pr.dm_mm) / 5 / r.layers[i].H_m / 1000;
            const double ratio = modulus_ratio(ev);
            row.ev = ev;
            row.ratio = ratio;
            // Always applied to the initial modulus; scaling the previous pass's value would
            // compound the reduction from pass to pass.
            row.Es_kN_m2 = ratio * r.layers[i].Es1_kN_m2;
        }
        run_pass(p, cond, r.layers);
        double maxdiff = 0;
        for (size_t i = 0; i < nl; ++i) {
            // Corner values suffice for the test, since the centre is four times the corner. The
            // largest change of a single layer decides, not the change of the sum.
            const double diff = p.rows[i].dc_mm - prev.rows[i].dc_mm;
            p.rows[i].diff_mm = diff;
            maxdiff = std::max(maxdiff, std::fabs(diff));
        }
        r.iters.push_back(std::move(p));
        r.n_iter = it;
        r.maxdiff = maxdiff;
        // If the passes run out first, converged is not set here and the totals still come from
        // the last pass, so callers have to look at the flag.
        if (maxdiff < TOL_MM) {
            r.converged = true;
            break;
        }
    }

    Totals& t = r.result;
    for (const PassRow& row : r.iters.back().rows) {
        t.dc_mm += row.dc_mm;
        t.dm_mm += row.dm_mm;
    }
    t.avg_mm = (t.dc_mm + t.dm_mm) / 2;
    if (!finite(t.dc_mm) || !finite(t.dm_mm) || !finite(t.avg_mm)) out_of_range("即時沈下量の合計");
    // Pressure over settlement, with 1000 because delta is in millimetres: 315 kN/m2 on 10 mm
    // gives 31500 kN/m3. A settlement that is not positive has no spring value and gives nullopt.
    auto kv = [&](double delta) -> std::optional<double> {
        if (!(delta > 0)) return std::nullopt;
        const double v = cond.q_kN_m2 / delta * 1000;
        if (!finite(v)) out_of_range("地盤ばね kv");
        return v;
    };
    t.kv_c_kN_m3 = kv(t.dc_mm);
    t.kv_m_kN_m3 = kv(t.dm_mm);
    t.kv_avg_kN_m3 = kv(t.avg_mm);
    return r;
}

SettleResult calculate(const ojson& c) { return calculate(read_input(c)); }

// Without with_iters the key "iters" is absent, not empty, while the convergence figures are still
// written. Optional values that are not set become null, so a reader has to expect null for the
// spring values.
ojson to_json(const SettleResult& r, bool with_iters) {
    auto opt = [](const std::optional<double>& v) { return v ? ojson(*v) : ojson(nullptr); };
    ojson out = ojson::object();
    const Cond& c = r.cond;
    out["cond"] = ojson{{"B", c.B_m}, {"L", c.L_m},       {"Bp", c.Bp_m}, {"Lp", c.Lp_m}, {"n", c.n},
                        {"A", c.A_m2}, {"N", c.N_kN}, {"q", c.q_kN_m2}, {"Df", c.Df_m}};
    ojson layers = ojson::array();
    for (const LayerResult& l : r.layers)
        layers.push_back(ojson{{"k", l.k},       {"z", l.z_m},     {"top", l.top_m},  {"H", l.H_m},
                               {"N", l.N},       {"soil", l.soil}, {"Yg", l.Yg},      {"St", l.St},
                               {"zc", l.zc_m},   {"Vs", l.Vs_m_s}, {"nu", l.nu},      {"gam", l.gam_kN_m3},
                               {"Es1", l.Es1_kN_m2}, {"zb", l.zb_m}, {"d", l.d},      {"F1", l.F1},
                               {"F2", l.F2},     {"Is", l.Is},     {"Is1", l.Is1}});
    out["layers"] = std::move(layers);
    if (with_iters) {
        ojson iters = ojson::array();
        for (const Pass& p : r.iters) {
            ojson rows = ojson::array();
            for (const PassRow& row : p.rows)
                rows.push_back(ojson{{"Es", row.Es_kN_m2}, {"SE", row.SE_mm},  {"SE1", row.SE1_mm},
                                     {"dc", row.dc_mm},    {"dm", row.dm_mm},  {"ev", opt(row.ev)},
                                     {"ratio", opt(row.ratio)}, {"diff", opt(row.diff_mm)}});
            iters.push_back(ojson{{"it", p.it}, {"rows", std::move(rows)}});
        }
        out["iters"] = std::move(iters);
    }
    out["converged"] = r.converged;
    out["n_iter"] = r.n_iter;
    out["maxdiff"] = r.maxdiff;
    const Totals& t = r.result;
    out["result"] = ojson{{"dc", t.dc_mm},
                          {"dm", t.dm_mm},
                          {"avg", t.avg_mm},
                          {"kv_c", opt(t.kv_c_kN_m3)},
                          {"kv_m", opt(t.kv_m_kN_m3)},
                          {"kv_avg", opt(t.kv_avg_kN_m3)}};
    return out;
}

}  // namespace torvi::settle
