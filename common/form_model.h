#pragma once
// The widget-free rules of the form-tool frame: dotted case keys, input conversions, cell texts,
// the default case upgrade and the report page.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"
#include "core/text.h"

namespace torvi::form {

// The kinds of input a form field can have.
enum class Kind { Num, Int, Opt, Iopt, Str, Combo, Ecombo, Check };
// "num", "int", "opt", "iopt", "combo", "ecombo", "check"; any other name is a text input.
Kind kind_from_name(const QString& name);
bool is_numeric_entry(Kind k);

// Follows a dotted key ("bars.上端1.0"): a part names a record key or, in a list, an element
// counted from 0. A missing key reads as empty text.
ojson get(const ojson& c, const QString& key);
// Stores a value by a dotted key, creating missing records on the way.
void set(ojson& c, const QString& key, const ojson& value);

// The value an edit stores, or nullopt when the text does not convert (nothing is stored).
std::optional<ojson> convert(Kind kind, const QString& text);
// The text an entry shows for a stored value: "%g" for decimal numbers, whole numbers plainly,
// texts as they are, nothing for absent values.
QString entry_text(const ojson& v);
// Cell text of a result table: blank for absent or empty values, texts unchanged, whole
// numbers plainly, other numbers with the printf format.
QString fnum(const ojson& v, const char* format = "%.2f");
using torvi::text_width;

// The default upgrade: a new case with the stored title (検討 when none), onto which every stored
// key is laid; a record value is merged key by key into the new case's record of that key.
ojson default_upgrade(const ojson& stored, const std::function<ojson(const QString&)>& new_case);

// One result table of a form tool.
struct Table {
    QString name;
    QStringList headings;
    std::vector<std::vector<ojson>> rows;
    std::vector<int> ng_rows;
};
// One line of the calculation steps: tag "" (plain), "h" (heading) or "ng".
struct Step {
    QString text;
    QString tag;
};
// (summary text, OK flag)
using Summary = std::pair<QString, bool>;

// Width in pixels of a result table column: 8 px per display unit of the widest of the heading
// and the cells, plus 18, held within 50 to 300.
int column_width(const Table& t, int column);

// The report page, with {{TITLE}} and {{BODY}}.
extern const char* const REPORT_HTML;

// What the report needs of a tool: the calculation and the three views of its result.
struct ReportHooks {
    std::function<ojson(const ojson& c)> calculate;  // throws for bad input
    std::function<Summary(const ojson& c, const ojson& r)> summary;
    std::function<std::vector<Table>(const ojson& c, const ojson& r)> result_tables;
    std::function<std::vector<Step>(const ojson& c, const ojson& r)> steps;
};
// The report HTML of all cases: one block per case, page-break blocks between them; a case
// whose calculation fails shows "入力エラー：" and the message. Every text is escaped.
QString build_report(const QString& app_name, const std::vector<ojson>& cases, const ReportHooks& hooks);

// Reads the cases of a tool data file, each through `upgrade`. Throws an InputError with the
// reason (not an object, a missing or empty `cases`, a case that is not a record).
std::vector<ojson> read_cases(const ojson& data, const std::function<ojson(const ojson&)>& upgrade);
// The steps of read_cases, for a reader that takes the cases one at a time: the checks of the
// case list, and one stored case (`no` counted from 1) through `upgrade`.
void check_case_list(const ojson& data);
ojson read_case(const ojson& stored, size_t no, const std::function<ojson(const ojson&)>& upgrade);

}  // namespace torvi::form
