// torvi-calc <tool key> <data file> [--full] [--auto-rebar]: runs a tool's engine on every case of a data file
// and prints one JSON object per case. A test-support program, not part of the product.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "core/data_file.h"
#include "core/input_error.h"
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
    for (const auto& t : calc_tools())
        if (key == t.key) {
            const QString path = QString::fromStdString(file);
            // The tools' readers take a file without their own keys as defaults, so a file of
            // another tool would be calculated as a default case: refuse it first, as the windows do.
            torvi::ojson data;
            try {
                data = torvi::read_json_file(path);
            } catch (const std::exception&) {
                // Unreadable files are reported by the tool's own reader, in its own words.
            }
            try {
                torvi::refuse_other_tool(data, QString::fromLatin1(t.app));
            } catch (const torvi::InputError& e) {
                torvi::ojson err = {{"error", std::string("ファイルを開けませんでした。\n") + e.what()}};
                std::cout << torvi::dump_json(err, -1) << "\n";
                return 1;
            }
            return t.run(path, opt, std::cout);
        }
    torvi::ojson err = {{"error", "不明なツール: " + key}};
    std::cout << torvi::dump_json(err, -1) << "\n";
    return 2;
}
