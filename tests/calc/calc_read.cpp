#include "tests/calc/calc_read.h"

#include <cstdio>
#include <exception>
#include <string>

#include <QFile>

#include "core/entry_rule.h"
#include "core/input_error.h"

namespace torvi::calc {

void refuse_unread(const ojson& c) {
    if (std::optional<entry_rule::Unread> u = entry_rule::first(c)) throw InputError(entry_rule::not_a_number(u->label));
}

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

namespace {

// The records of the cases, held in a temporary file until every case was read: a file the
// window would refuse gives its error record alone, and memory does not grow with the output.
class Spool {
public:
    Spool() : f_(std::tmpfile()) {}
    ~Spool() {
        if (f_) std::fclose(f_);
    }
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    bool ok() const { return f_ != nullptr; }
    void add(const std::string& line) {
        if (f_ && (std::fwrite(line.data(), 1, line.size(), f_) != line.size() || std::fputc('\n', f_) == EOF)) failed_ = true;
    }
    bool failed() const { return failed_; }
    void copy_to(std::ostream& out) {
        std::rewind(f_);
        char buf[1 << 16];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f_)) > 0;) out.write(buf, std::streamsize(n));
    }

private:
    std::FILE* f_;
    bool failed_ = false;
};

}  // namespace

int run_cases(const QString& path, const char* app, const CaseReading& r, std::ostream& out) {
    QByteArray bytes;
    ojson data;
    std::optional<std::string> values_fault;  // reported after the cases, as the window reads them
    try {
        bytes = read_file_bytes(path);
        // The file's own keys first (they may stand after the cases): every case checked as it
        // would be read, none built.
        data = parse_json_bytes_streamed(bytes, CaseSink());
        refuse_other_tool(data, QString::fromLatin1(app));
        r.check_list(data);
        if (data["cases"].empty()) throw InputError("検討データがありません");
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
        return 1;
    }
    try {
        r.read_values(data);
    } catch (const std::exception& e) {
        values_fault = e.what();
    }
    data = ojson();
    Spool spool;
    std::optional<std::string> fault;  // the first case the window would refuse
    auto each = [&](bool calculate) {
        return [&, calculate](ojson&& stored, size_t no) {
            if (fault) return;
            ojson c;
            try {
                c = r.read_case(stored, no);
            } catch (const std::exception& e) {
                fault = e.what();
                return;
            }
            if (calculate) spool.add(dump_json(r.record(c), -1));
        };
    };
    // Without a temporary file the cases are read once to find a refused one before any is
    // calculated, and the records go straight out.
    const bool spooled = spool.ok();
    if (!spooled || values_fault) parse_json_bytes_streamed(bytes, each(false));
    if (!fault && !values_fault) {
        if (spooled) {
            parse_json_bytes_streamed(bytes, each(true));
        } else {
            parse_json_bytes_streamed(bytes, [&](ojson&& stored, size_t no) {
                ojson c = r.read_case(stored, no);
                out << dump_json(r.record(c), -1) << '\n';
            });
            return 0;
        }
    }
    if (fault || values_fault) {
        print_open_error(out, fault ? *fault : *values_fault);
        return 1;
    }
    if (spool.failed()) {
        print_open_error(out, "計算結果を一時ファイルに書けませんでした");
        return 1;
    }
    spool.copy_to(out);
    return 0;
}

}  // namespace torvi::calc
