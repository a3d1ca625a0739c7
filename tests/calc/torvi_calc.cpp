// torvi-calc <tool key> <data file> [--full] [--auto-rebar]: runs a tool's engine on every case of a data file
// and prints one JSON object per case. A test-support program, not part of the product.
#include <cstring>
#include <iostream>
#include <string>

#include "core/data_file.h"
#include "tests/calc/calc_tools.h"

int main(int argc, char** argv) {
    using namespace torvi::calc;
    Options opt;
    std::string key, file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0)
            opt.full = true;
        else if (std::strcmp(argv[i], "--auto-rebar") == 0)
            opt.auto_rebar = true;
        else if (key.empty())
            key = argv[i];
        else if (file.empty())
            file = argv[i];
        else
            key.clear(), file.clear(), i = argc;
    }
    if (key.empty() || file.empty()) {
        std::cerr << "usage: torvi-calc <tool key> <data file> [--full] [--auto-rebar]\n";
        return 2;
    }
    // One record per line, written as each case is calculated; nothing is kept for the end.
    std::ios::sync_with_stdio(false);
    for (const auto& t : calc_tools())
        if (key == t.key) return t.run(QString::fromStdString(file), t.app, opt, std::cout);
    torvi::ojson err = {{"error", "不明なツール: " + key}};
    std::cout << torvi::dump_json(err, -1) << "\n";
    return 2;
}
