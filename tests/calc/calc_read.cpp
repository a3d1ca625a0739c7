#include "tests/calc/calc_read.h"

#include <exception>
#include <string>

#include <QFile>

#include "core/input_error.h"

namespace torvi::calc {

void print_open_error(std::ostream& out, const std::string& reason) {
    out << dump_json(ojson{{"error", "ファイルを開けませんでした。\n" + reason}}, -1) << "\n";
}

std::optional<ojson> read_whole(const QString& path, const char* app, std::ostream& out) {
    try {
        ojson data = read_json_file(path);
        // The tools' readers take a file without their own keys as defaults, so a file of another
        // tool would be calculated as a default case: refuse it, as the windows do.
        refuse_other_tool(data, QString::fromLatin1(app));
        return data;
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
        return std::nullopt;
    }
}

int run_cases(const QString& path, const char* app, const CaseReading& r, std::ostream& out) {
    QByteArray bytes;
    ojson data;
    std::optional<std::string> fault;  // the first case the window would refuse
    try {
        bytes = read_file_bytes(path);
        data = parse_json_bytes_streamed(bytes, [&](ojson&& stored, size_t no) {
            if (fault) return;
            try {
                (void)r.read_case(stored, no);
            } catch (const std::exception& e) {
                fault = e.what();
            }
        });
        refuse_other_tool(data, QString::fromLatin1(app));
        if (fault) throw InputError(*fault);
        r.check_list(data);
        if (data["cases"].empty()) throw InputError("検討データがありません");
        r.read_values(data);
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
        return 1;
    }
    data = ojson();
    parse_json_bytes_streamed(bytes, [&](ojson&& stored, size_t no) {
        ojson c = r.read_case(stored, no);
        out << dump_json(r.record(c), -1) << '\n';
    });
    return 0;
}

}  // namespace torvi::calc
