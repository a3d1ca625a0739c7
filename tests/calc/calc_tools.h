#pragma once
// The tools torvi-calc can run. Each entry reads its tool's data file, runs the engine on every
// case and prints one JSON object per case (or {"error": message}).
#include <ostream>
#include <vector>

#include <QString>

namespace torvi::calc {

struct Options {
    bool full = false;        // also print the sampled curves
    bool auto_rebar = false;  // arrange the bars automatically with the file's setting first
};

struct CalcTool {
    const char* key;
    const char* app;  // the `app` its data files carry; a file of another suite tool is refused
    // Returns the process exit code: 0 when the file was read (cases may still fail). The
    // runner reads the file itself, once, and refuses a file of another suite tool than `app`.
    int (*run)(const QString& path, const char* app, const Options& opt, std::ostream& out);
};

int run_beam(const QString& path, const char* app, const Options& opt, std::ostream& out);
int run_sbeam(const QString& path, const char* app, const Options& opt, std::ostream& out);
int run_settle(const QString& path, const char* app, const Options& opt, std::ostream& out);
int run_stiff(const QString& path, const char* app, const Options& opt, std::ostream& out);
int run_liq(const QString& path, const char* app, const Options& opt, std::ostream& out);
int run_bond(const QString& path, const char* app, const Options& opt, std::ostream& out);
int run_rcjoint(const QString& path, const char* app, const Options& opt, std::ostream& out);
int run_crane(const QString& path, const char* app, const Options& opt, std::ostream& out);
int run_slab(const QString& path, const char* app, const Options& opt, std::ostream& out);

// Add a tool here with its runner.
inline const std::vector<CalcTool>& calc_tools() {
    static const std::vector<CalcTool> tools = {
        {"beam", "ZIDoru", run_beam},
        {"sbeam", "SBeam", run_sbeam},
        {"settle", "Settle", run_settle},
        {"stiff", "RCStiff", run_stiff},
        {"liq", "Liquefaction", run_liq},
        {"bond", "RCBond", run_bond},
        {"rcjoint", "RCJoint", run_rcjoint},
        {"crane", "ZovivAviz", run_crane},
        {"slab", "ZIVuvi", run_slab},
    };
    return tools;
}

}  // namespace torvi::calc
