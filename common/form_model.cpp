/*
 * Moves values between stored case records, the texts of entries and result tables, and the HTML
 * report, without touching a widget. get and set share the dotted-key walk; convert turns typed
 * text into the value to store, while entry_text and fnum turn stored values back into text.
 * read_cases checks a data file and passes its records through an upgrade function, for which
 * default_upgrade holds the general rule. build_report runs a tool's hooks case by case and fills
 * the page template. Nothing is kept between calls: all state is in the arguments.
 */
#include "common/form_model.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>


#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::form {

Kind kind_from_name(const QString& n) {
    if (n == "num") return Kind::Num;
    if (n == "int") return Kind::Int;
    if (n == "opt") return Kind::Opt;
    if (n == "iopt") return Kind::Iopt;
    if (n == "combo") return Kind::Combo;
    if (n == "ecombo") return Kind::Ecombo;
    if (n == "check") return Kind::Check;
    return Kind::Str;
}

// The other kinds are left out because convert accepts whatever text they hold; only these four
// can give nullopt.
bool is_numeric_entry(Kind k) { return k == Kind::Num || k == Kind::Int || k == Kind::Opt || k == Kind::Iopt; }

namespace {

// A part that does not read as a whole number gives nullopt, which get treats as a missing key and
// set as an error.
std::optional<size_t> list_index(const QString& part) {
    bool ok = false;
    const qulonglong i = part.toULongLong(&ok);
    if (!ok) return std::nullopt;
    return size_t(i);
}

}  // namespace

// Walks by pointer, so only the value found at the end is copied. With {"bars":["a","b"]},
// "bars.1" gives "b" and "bars.2" gives the empty text. A stored null is returned as null, not as
// empty text. Since every dot splits the key, a record key that itself contains a dot cannot be
// reached.
ojson get(const ojson& c, const QString& key) {
    const ojson* cur = &c;
    for (const QString& part : key.split('.')) {
        if (cur->is_object()) {
            auto it = cur->find(part.toStdString());
            if (it == cur->end()) return "";
            cur = &*it;
        } else if (cur->is_array()) {
            auto i = list_index(part);
            if (!i || *i >= cur->size()) return "";
            cur = &(*cur)[*i];
        } else {
            // The key goes on but the value here is a plain one or null, so there is nothing to
            // step into.
            return "";
        }
    }
    return *cur;
}

void set(ojson& c, const QString& key, const ojson& value) {
    const QStringList parts = key.split('.');
    ojson* cur = &c;
    for (int n = 0; n < parts.size(); ++n) {
        const QString& part = parts[n];
        const bool last = n == parts.size() - 1;
        if (cur->is_array()) {
            // A list shorter than the index is first filled up with empty texts: index 3 in a list
            // of one element adds three, making four.
            auto i = list_index(part);
            if (!i) throw InputError("キーが正しくありません: " + key);
            while (cur->size() <= *i) cur->push_back("");
            cur = &(*cur)[*i];
        } else {
            // A plain value or null in the way is replaced by a record and its old content is
            // lost: setting "a.b" where a is 5 leaves a as {"b": value}. This also turns the empty
            // texts used as list filling into records when the key goes deeper.
            if (!cur->is_object()) *cur = ojson::object();
            const std::string k = part.toStdString();
            // Missing steps become records even when the next part is a number, so "bars.0" on an
            // empty case makes a record with the key "0". A list has to exist already to be
            // indexed.
            if (!cur->contains(k)) (*cur)[k] = last ? ojson() : ojson::object();
            cur = &(*cur)[k];
        }
        if (last) *cur = value;
    }
}

std::optional<ojson> convert(Kind kind, const QString& raw) {
    // Spaces around the text never count, so an entry of spaces alone is treated as empty by every
    // kind.
    const QString text = raw.trimmed();
    switch (kind) {
    case Kind::Num:
    case Kind::Opt: {
        // An empty Num stores zero, while an empty Opt stores the empty text, so that "not given"
        // stays distinct from 0. Int and Iopt differ in the same way.
        if (text.isEmpty()) return kind == Kind::Num ? ojson(0.0) : ojson("");
        auto v = parse_number(text);
        if (!v) return std::nullopt;
        return ojson(*v);
    }
    case Kind::Int:
    case Kind::Iopt: {
        if (text.isEmpty()) return kind == Kind::Int ? ojson(0) : ojson("");
        auto v = parse_number(text);
        // The bound lies just under the largest long long (about 9.22e18); casting a double beyond
        // that range is undefined. Within it the fraction is cut towards zero, so 3.9 is stored as
        // 3.
        if (!v || std::fabs(*v) >= 9.2e18) return std::nullopt;
        return ojson(static_cast<long long>(std::trunc(*v)));
    }
    case Kind::Combo:
    case Kind::Ecombo: {
        if (text.isEmpty()) return ojson("");
        // Only plain digits with at most one point become a number: "12" is stored as the integer
        // 12, "1.5" as a decimal, while "D13", "-5" and "1.2.3" stay texts.
        int points = 0;
        bool digits = true;
        for (QChar ch : text) {
            if (ch == '.') ++points;
            else if (ch < '0' || ch > '9') digits = false;
        }
        if (digits && points <= 1 && text != ".") {
            if (points == 0) {
                bool ok = false;
                const qlonglong i = text.toLongLong(&ok);
                if (ok) return ojson(static_cast<long long>(i));
            }
            // Also reached by digit strings too long for a long long, which are then stored as
            // decimals.
            if (auto v = parse_number(text)) return ojson(*v);
        }
        return ojson(text.toStdString());
    }
    case Kind::Check:
        // The comparison is exact: empty text, "0" and every other text store false.
        return ojson(text == "1" || text == "true");
    case Kind::Str:
        return ojson(text.toStdString());
    }
    return std::nullopt;
}

QString entry_text(const ojson& v) {
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_number_float()) return qfmt_g(v.get<double>());
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number_unsigned()) return QString::number(v.get<unsigned long long>());
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

// The stored type, not the value, decides the form: the integer 3 shows as "3", the decimal 3.0 as
// "3.00". The format must take exactly one double.
QString fnum(const ojson& v, const char* format) {
    if (v.is_null()) return {};
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number_unsigned()) return QString::number(v.get<unsigned long long>());
    if (v.is_number_float()) {
        // Holds even 1e308 with "%.2f", which needs 312 characters; a longer result would be cut
        // at 511.
        char buf[512];
        std::snprintf(buf, sizeof buf, format, v.get<double>());
        return QString::fromUtf8(buf);
    }
    return QString::fromStdString(v.dump());
}

ojson default_upgrade(const ojson& stored, const std::function<ojson(const QString&)>& new_case) {
    QString title = "検討";
    if (stored.is_object()) {
        auto it = stored.find("title");
        if (it != stored.end() && it->is_string() && !it->get<std::string>().empty())
            title = QString::fromStdString(it->get<std::string>());
    }
    ojson c = new_case(title);
    // Something other than a record has nothing to lay over, so the new case is returned as it is.
    if (!stored.is_object()) return c;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        auto mine = c.find(it.key());
        // Merging goes one level deep. A new case with {"a":{"x":1,"y":2}} and a stored
        // {"a":{"x":5}} gives {"x":5,"y":2}, so fields absent from the stored data keep their
        // defaults. Lists and records nested deeper are replaced whole, and stored keys the new
        // case does not know are kept.
        if (it->is_object() && mine != c.end() && mine->is_object()) {
            for (auto sub = it->begin(); sub != it->end(); ++sub) (*mine)[sub.key()] = sub.value();
        } else {
            c[it.key()] = it.value();
        }
    }
    return c;
}

// Ten units give 98 px; two would give 34 and are raised to 50, thirty-six would give 306 and are
// held at 300. Rows shorter than the column index are passed over.
int column_width(const Table& t, int column) {
    int w = text_width(t.headings.value(column));
    for (const auto& row : t.rows)
        if (column < int(row.size())) w = std::max(w, text_width(fnum(row[size_t(column)])));
    return std::clamp(8 * w + 18, 50, 300);
}

// The classes pg and ng are the ones build_report writes, so the names must change in both places.
// pre-wrap keeps the spacing of the calculation steps but lets long lines wrap on paper.
const char* const REPORT_HTML =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>{{TITLE}} 計算書</title>\n"
    "<style>\n"
    "body{font-family:\"MS Mincho\",\"ＭＳ 明朝\",\"Yu Mincho\",serif;font-size:10pt;margin:15mm}\n"
    "h1{font-size:14pt}\n"
    "h2{font-size:12pt;border-bottom:1px solid #333;margin:0 0 6px}\n"
    "h3{font-size:10.5pt;margin:12px 0 4px}\n"
    ".pg{page-break-before:always}\n"
    "table{border-collapse:collapse;margin-bottom:6px}\n"
    "td,th{border:1px solid #999;padding:1px 6px;font-weight:normal}\n"
    "th{background:#f2f2f2}\n"
    "td{text-align:center}\n"
    ".ng{color:#c00}\n"
    "pre{font-family:\"MS Gothic\",\"ＭＳ ゴシック\",monospace;font-size:9pt;line-height:1.35;white-space:pre-wrap}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>{{TITLE}} 計算書</h1>\n"
    "{{BODY}}\n"
    "</body>\n"
    "</html>\n";

QString build_report(const QString& app_name, const std::vector<ojson>& cases, const ReportHooks& h) {
    QStringList blocks;
    for (const ojson& c : cases) {
        QStringList lines;
        const ojson title = get(c, "title");
        lines << "<h2>" + html_escape(heading_title(title.is_string() ? QString::fromStdString(title.get<std::string>()) : QString())) +
                     "</h2>";
        // Each case is calculated afresh; any failure of one case becomes its error line.
        ojson r;
        Summary sum;
        std::vector<Table> tables;
        std::vector<Step> steps;
        // All hooks run before any of their output is added to the lines, so a case that fails in
        // a late hook shows only its heading and the error. The calculate hook must be set; the
        // other three may be empty.
        try {
            r = h.calculate(c);
            sum = h.summary ? h.summary(c, r) : Summary{QString(), true};
            if (h.result_tables) tables = h.result_tables(c, r);
            if (h.steps) steps = h.steps(c, r);
        } catch (const InputError& e) {
            lines.last() += "<p class=\"ng\">入力エラー：" + html_escape(e.message()) + "</p>";
            blocks << lines.join("\n");
            continue;
        } catch (const std::exception& e) {
            lines.last() += "<p class=\"ng\">入力エラー：" + html_escape(QString::fromUtf8(e.what())) + "</p>";
            blocks << lines.join("\n");
            continue;
        }
        // Both values go in through a single arg call, so a "%1" inside the summary text is left
        // as text.
        lines << QString("<p>判定：<b%1>%2</b></p>").arg(sum.second ? "" : " class=\"ng\"", html_escape(sum.first));
        for (const Table& t : tables) {
            QString head = "<h3>" + html_escape(t.name) + "</h3><table><tr>";
            for (const QString& hd : t.headings) head += "<th>" + html_escape(hd) + "</th>";
            head += "</tr>";
            lines << head;
            for (size_t i = 0; i < t.rows.size(); ++i) {
                // ng_rows counts from 0 in rows; a number outside the table matches no row.
                const bool ng = std::find(t.ng_rows.begin(), t.ng_rows.end(), int(i)) != t.ng_rows.end();
                QString row = ng ? "<tr class=\"ng\">" : "<tr>";
                for (const ojson& cell : t.rows[i]) row += "<td>" + html_escape(fnum(cell)) + "</td>";
                lines << row + "</tr>";
            }
            lines << "</table>";
        }
        lines << "<h3>計算過程</h3><pre>";
        for (const Step& s : steps) {
            const QString text = html_escape(s.text);
            if (s.tag == "h") lines << "<b>" + text + "</b>";
            else if (s.tag == "ng") lines << "<span class=\"ng\">" + text + "</span>";
            else lines << text;
        }
        lines << "</pre>";
        blocks << lines.join("\n");
    }
    QString html = QString::fromUtf8(REPORT_HTML);
    // The title goes in before the body, so a case text that happens to contain "{{TITLE}}" is not
    // replaced.
    html.replace("{{TITLE}}", html_escape(app_name));
    html.replace("{{BODY}}", blocks.join("\n<div class=\"pg\"></div>\n"));
    return html;
}

// All or nothing: the first bad record, or an exception from upgrade, ends the reading and no
// cases are returned. Records are counted from 1 for the message.
std::vector<ojson> read_cases(const ojson& data, const std::function<ojson(const ojson&)>& upgrade) {
    if (!data.is_object()) throw InputError("データファイルの形式が正しくありません");
    auto it = data.find("cases");
    if (it == data.end() || !it->is_array()) throw InputError("検討データがありません");
    std::vector<ojson> out;
    int no = 0;
    for (const ojson& c : *it) {
        ++no;
        if (!c.is_object()) throw InputError(QStringLiteral("%1番目の検討データの形式が正しくありません").arg(no));
        out.push_back(upgrade(c));
    }
    if (out.empty()) throw InputError("検討データがありません");
    return out;
}

}  // namespace torvi::form
