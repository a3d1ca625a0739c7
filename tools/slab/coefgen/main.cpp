// slab_coefgen: writes the plate coefficient table source from nothing.
//
//   slab_coefgen --out tools/slab/slab_coef_table.cpp [--nu 0.2] [--threads 4]
//   slab_coefgen --published      reproduce the published plate values at ν = 0.3
//
// Every row is solved twice, at the table's resolution n and at 2n; the finer solution is
// stored, rounded half to even to α six, β four, γ three decimals, except the given rows,
// which are stored as given and compared with the solution. The report goes to stdout.
//
// Corner rule of the tables where a clamped edge meets a free edge (11, 12, 13): the plate's
// transverse shear is unbounded at such a corner, so its largest value belongs to no mesh, and
// the hogging moment along a clamped edge ending there peaks at the corner and converges too
// slowly. Those columns keep the given rows; the rows between follow the λ-shape of a
// converging companion (the largest value of the column at least 0.2·Lx from those corners
// for a shear, 0.1·Lx for a moment), scaled by a factor interpolated linearly in λ between its
// values at the given rows, so that they pass through the given rows.
#include "tools/slab/coefgen/coef_data.h"
#include "tools/slab/coefgen/levy_plate.h"
#include "tools/slab/coefgen/solve.h"
#include "tools/slab/coefgen/spline_plate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace torvi::slab::coefgen;

namespace {

struct Job {
    int table, k, level;
    bool spline_check;  // series table solved by the spline plate as a second method
    Coefs out, companion;
};

// Elements of the spline plate that checks a series table, by level.
int check_elements(int level) { return 40 * level; }

void run_jobs(std::vector<Job>& jobs, double nu, int threads) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            Job& j = jobs[i];
            const double lambda = j.k / 10.0;
            if (j.spline_check)
                j.out = solve_spline(j.table, lambda, nu, check_elements(j.level));
            else
                j.out = solve_table(j.table, lambda, nu, table_resolution(j.table, j.level), &j.companion);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
}

// Half a unit of the fourth significant digit of b; values below 5e-7 count as zero.
bool agree4(double a, double b) {
    if (std::abs(a) < 5e-7 && std::abs(b) < 5e-7) return true;
    const double e = std::floor(std::log10(std::max(std::abs(a), std::abs(b))));
    return std::abs(a - b) <= 0.5 * std::pow(10.0, e - 3) * (1 + 1e-9);
}

double rel_change(double a, double b) {
    const double m = std::max(std::abs(a), std::abs(b));
    return m < 5e-7 ? 0 : std::abs(a - b) / m;
}

// Four edges pinned at λ 1.0, 1.5, 2.0 and the clamped square, against the values published by
// Timoshenko & Woinowsky-Krieger (ν = 0.3), each within one unit of its last printed digit.
int published(double nu) {
    struct Check {
        std::string what;
        double got, want;
        int decimals;
    };
    std::vector<Check> checks;
    const Edges ss{Edge::Pinned, Edge::Pinned, Edge::Pinned, Edge::Pinned};
    for (double lam : {1.0, 1.5, 2.0}) {
        const LevyPlate levy(ss, lam, nu, 8000);
        const Derivs c = levy.at(0.5, lam / 2);
        const Coefs e = extremes([&](double x, double y) { return levy.at(x, y); }, ss, lam, nu);
        const Derivs edge = levy.at(0, lam / 2);
        char buf[80];
        auto add = [&](const char* name, double got, double want, int dec) {
            std::snprintf(buf, sizeof buf, "四辺ピン λ %.1f %s", lam, name);
            checks.push_back({buf, got, want, dec});
        };
        const double want_a = lam == 1.0 ? 0.00406 : lam == 1.5 ? 0.00772 : 0.01013;
        const double want_mx = lam == 1.0 ? 0.0479 : lam == 1.5 ? 0.0812 : 0.1017;
        const double want_q = lam == 1.0 ? 0.338 : lam == 1.5 ? 0.424 : 0.465;
        add("α", e.alpha, want_a, 5);
        add("Mx centre", -(c.wxx + nu * c.wyy), want_mx, 4);
        if (lam == 1.5) add("My centre", -(c.wyy + nu * c.wxx), 0.0498, 4);
        if (lam == 2.0) add("My centre", -(c.wyy + nu * c.wxx), 0.0464, 4);
        add("Qx edge", e.gx, want_q, 3);
        if (lam == 1.0) add("edge reaction Vx", -(edge.wxxx + (2 - nu) * edge.wxyy), 0.420, 3);
    }
    const Edges cc{Edge::Clamped, Edge::Clamped, Edge::Clamped, Edge::Clamped};
    const SplinePlate plate(cc, 1.0, nu, 40);
    const Coefs e = extremes([&](double x, double y) { return plate.at(x, y); }, cc, 1.0, nu);
    checks.push_back({"四辺固定 λ 1.0 α", e.alpha, 0.00126, 5});
    checks.push_back({"四辺固定 λ 1.0 edge moment", e.bxe, 0.0513, 4});
    int bad = 0;
    for (const auto& c : checks) {
        const double unit = std::pow(10.0, -c.decimals);
        const bool ok = std::abs(c.got - c.want) <= unit * (1 + 1e-9);
        bad += !ok;
        std::printf("%-34s computed %.7f published %.*f  %s\n", c.what.c_str(), c.got, c.decimals, c.want, ok ? "ok" : "MISS");
    }
    return bad == 0 ? 0 : 1;
}

std::string header_comment(double nu) {
    std::ostringstream o;
    o << "// Plate coefficient table, written by slab_coefgen (scripts/gen-slab-coef.sh): do not edit.\n"
      << "// Rectangular Kirchhoff plate under a uniform load, ν = " << nu << "; rows (table, λ×10):\n"
      << "// α, βx端部, βx中央, βy端部, βy中央, γx, γy.\n";
    return o.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    double nu = 0.2;
    bool nu_given = false;
    int threads = 4;
    bool pub = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--nu" && i + 1 < argc) nu = std::atof(argv[++i]), nu_given = true;
        else if (a == "--threads" && i + 1 < argc) threads = std::atoi(argv[++i]);
        else if (a == "--published") pub = true;
        else {
            std::fprintf(stderr, "usage: slab_coefgen --out FILE [--nu V] [--threads N] | --published [--nu V]\n");
            return 2;
        }
    }
    if (pub) return published(nu_given ? nu : 0.3);
    if (out.empty()) {
        std::fprintf(stderr, "slab_coefgen: --out FILE is required\n");
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<Job> jobs;
    for (int t = kFirstTable; t <= kLastTable; ++t)
        for (int k = kFirstK; k <= kLastK; ++k)
            for (int level : {1, 2}) {
                jobs.push_back({t, k, level, false, {}, {}});
                if (t == 5 || t == 10) jobs.push_back({t, k, level, true, {}, {}});
            }
    // Largest first, so the threads finish together.
    auto cost = [](const Job& j) {
        const double n = j.spline_check ? check_elements(j.level) : table_resolution(j.table, j.level).elements;
        return n * n * n * j.k;
    };
    std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) { return cost(a) > cost(b); });
    run_jobs(jobs, nu, threads);
    std::map<std::tuple<int, int, int, bool>, const Job*> res;
    for (const auto& j : jobs) res[{j.table, j.k, j.level, j.spline_check}] = &j;
    auto sol = [&](int t, int k, int level) { return res.at({t, k, level, false})->out.row(); };
    auto comp = [&](int t, int k, int level) { return res.at({t, k, level, false})->companion.row(); };
    // The value a column takes from the solution: the companion under the corner rule.
    auto value = [&](int t, int k, int level, int f) { return corner_rule_column(t, f) ? comp(t, k, level)[f] : sol(t, k, level)[f]; };

    std::ostringstream report;
    report.precision(6);
    // The generated rows at one level: the solution, and the corner-rule columns scaled
    // through the given rows.
    using Rows = std::map<std::pair<int, int>, std::array<double, 7>>;
    std::map<std::pair<int, int>, std::array<double, 3>> scales;  // (table, field) → at λ 1, 2, 4
    auto build_rows = [&](int level) {
        Rows rows;
        for (int t = kFirstTable; t <= kLastTable; ++t) {
            for (int k = kFirstK; k <= kLastK; ++k)
                for (int f = 0; f < 7; ++f) rows[{t, k}][f] = value(t, k, level, f);
            for (int f = 0; f < 7; ++f) {
                if (!corner_rule_column(t, f)) continue;
                const int given_k[3] = {10, 20, 40};
                std::array<double, 3> scale;
                for (int g = 0; g < 3; ++g) scale[g] = std::atof(given_row(t, given_k[g])->text[f]) / rows[{t, given_k[g]}][f];
                if (level == 2) scales[{t, f}] = scale;
                for (int k = kFirstK; k <= kLastK; ++k) {
                    const double s = k <= 20 ? scale[0] + (scale[1] - scale[0]) * (k - 10) / 10.0
                                             : scale[1] + (scale[2] - scale[1]) * (k - 20) / 20.0;
                    rows[{t, k}][f] *= s;
                }
            }
        }
        return rows;
    };
    const Rows coarse = build_rows(1);
    Rows rows = build_rows(2);
    int nonconv = 0, misses = 0, twomethod_bad = 0;
    report << "convergence of the generated rows (mesh n → 2n; given rows excluded):\n";
    for (int t = kFirstTable; t <= kLastTable; ++t) {
        const Resolution r1 = table_resolution(t, 1), r2 = table_resolution(t, 2);
        double worst = 0, worst_companion = 0;
        int worst_field = 0, worst_k = 0;
        for (int k = kFirstK; k <= kLastK; ++k) {
            if (given_row(t, k)) continue;
            for (int f = 0; f < 7; ++f) {
                const double a = coarse.at({t, k})[f], b = rows.at({t, k})[f];
                const double c = rel_change(a, b);
                if (c > worst) worst = c, worst_field = f, worst_k = k;
                if (corner_rule_column(t, f))
                    worst_companion = std::max(worst_companion, rel_change(value(t, k, 1, f), value(t, k, 2, f)));
                if (!agree4(a, b)) {
                    ++nonconv;
                    report << "  not converged: table " << t << " λ " << k / 10.0 << " " << kFieldNames[f] << " " << a << " → " << b
                           << "\n";
                }
            }
        }
        char buf[200];
        if (r1.terms > 0)
            std::snprintf(buf, sizeof buf, "table %2d: Lévy series, %d → %d terms", t, r1.terms, r2.terms);
        else
            std::snprintf(buf, sizeof buf, "table %2d: spline plate (degree 5), %d → %d elements across Lx", t, r1.elements,
                          r2.elements);
        if (worst_k == 0)
            report << buf << "; all rows given";
        else
            report << buf << "; largest relative change " << worst << " (" << kFieldNames[worst_field] << ", λ "
                   << worst_k / 10.0 << ")";
        if (worst_companion > 0) report << "; corner-rule companions before scaling " << worst_companion;
        report << "\n";
        for (int f = 0; f < 7; ++f)
            if (corner_rule_column(t, f)) {
                const auto& sc = scales.at({t, f});
                report << "  corner rule " << kFieldNames[f] << ": companion scale at λ 1, 2, 4: " << sc[0] << ", " << sc[1] << ", "
                       << sc[2] << "\n";
            }
    }
    // Given rows against the solution (for the corner-rule moments the peak value, for the
    // corner shears the companion: their peak does not exist).
    report << "given rows against the solution (tolerance α 0.5 %, β and γ 1 %, or one unit of the last decimal):\n";
    int given_checked = 0;
    for (const auto& g : given_rows()) {
        const auto peak = sol(g.table, g.k, 2);
        for (int f = 0; f < 7; ++f) {
            ++given_checked;
            const double v = std::atof(g.text[f]);
            const double own = corner_rule_column(g.table, f) && f >= 5 ? comp(g.table, g.k, 2)[f] : peak[f];
            const double tol = std::max(f == 0 ? 0.005 * std::abs(v) : 0.01 * std::abs(v), std::pow(10.0, -kDecimals[f]));
            if (std::abs(own - v) > tol * (1 + 1e-9)) {
                ++misses;
                const bool corner_shear = table_has_singular_shear(g.table) && f >= 5;
                report << "  miss: table " << g.table << " λ " << g.k / 10.0 << " " << kFieldNames[f] << ": given " << g.text[f]
                       << ", solution " << own << " (" << (own - v) / v * 100 << " %)"
                       << (corner_shear ? ": corner shear, companion 0.2·Lx from the clamped–free corners" : "") << "\n";
            }
        }
        for (int f = 0; f < 7; ++f) rows[{g.table, g.k}][f] = std::atof(g.text[f]);
    }
    report << "  " << given_checked << " given values checked, " << misses << " misses\n";
    // Two methods: series and spline plate.
    for (int t : {5, 10}) {
        double worst = 0, worst_rich = 0;
        int bad = 0;
        for (int k = kFirstK; k <= kLastK; ++k) {
            const auto a = sol(t, k, 2);
            const auto b1 = res.at({t, k, 1, true})->out.row(), b = res.at({t, k, 2, true})->out.row();
            for (int f = 0; f < 7; ++f) {
                worst = std::max(worst, rel_change(a[f], b[f]));
                if (agree4(a[f], b[f])) continue;
                // Shear at a clamped–pinned corner converges like h: extrapolate the two meshes.
                const double rich = 2 * b[f] - b1[f];
                worst_rich = std::max(worst_rich, rel_change(a[f], rich));
                if (!agree4(a[f], rich)) {
                    ++bad;
                    report << "  two methods differ: table " << t << " λ " << k / 10.0 << " " << kFieldNames[f] << " series "
                           << a[f] << " spline " << b[f] << ", extrapolated " << rich << "\n";
                }
            }
        }
        twomethod_bad += bad;
        report << "table " << t << " by series and by spline plate (" << check_elements(2)
               << " elements): largest relative difference " << worst;
        if (worst_rich > 0)
            report << "; where they differ in 4 significant digits, the spline values extrapolated from " << check_elements(1)
                   << " and " << check_elements(2) << " elements (O(h)) differ by at most " << worst_rich;
        report << "; " << bad << " values differ in 4 significant digits\n";
    }
    // The table source.
    std::ostringstream src;
    src << header_comment(nu) << "#include \"tools/slab/slab_coef.h\"\n\nnamespace torvi::slab {\n\n"
        << "const CoefEntry kCoefEntries[kCoefRowCount] = {\n";
    for (const auto& [key, row] : rows) {
        src << "    {" << key.first << ", " << key.second << ", {";
        for (int f = 0; f < 7; ++f) src << (f ? ", " : "") << stored_text(row[f], kDecimals[f]);
        src << "}},\n";
    }
    src << "};\n\n}  // namespace torvi::slab\n";
    {
        std::ofstream f(out, std::ios::binary);
        f << src.str();
        if (!f) {
            std::fprintf(stderr, "slab_coefgen: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s", report.str().c_str());
    std::printf("%zu rows written to %s in %.1f s (%d threads); %d values not converged, %d given misses, %d two-method "
                "differences\n",
                rows.size(), out.c_str(), secs, threads, nonconv, misses, twomethod_bad);
    return 0;
}
