#pragma once
#include <cstddef>
#include <optional>

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <nlohmann/json.hpp>

#include "core/json_read.h"
#include "core/limits.h"

namespace torvi {

// Serialises as the tool data files do: UTF-8, non-ASCII kept, keys in their order,
// the given indent (1 for most tools, 2 for the slab tool).
std::string dump_json(const ojson& j, int indent);

// Parses JSON text (UTF-8, a byte-order mark allowed) with the reader of core/json_read.h, in
// time linear in its length and within the limits of core/limits.h. Throws std::runtime_error
// with a Japanese reason, naming the line and column where reading stopped for a fault of the
// text: text that is not UTF-8 (UTF-16, a stray byte), a syntax error; or the limit passed
// (nesting deeper than MAX_JSON_DEPTH, more cases or table rows than allowed, too many keys in
// one record, more memory than the file's size allows).
ojson parse_json_bytes(const QByteArray& bytes);

// Reads a JSON file through parse_json_bytes. Throws std::runtime_error with a readable message
// on any failure (missing file, larger than MAX_FILE_BYTES, bad UTF-8, syntax error, a limit).
ojson read_json_file(const QString& path);

// The bytes of a file, refused (std::runtime_error) when it cannot be read or is larger than
// MAX_FILE_BYTES.
QByteArray read_file_bytes(const QString& path);

// The rest of an open device, or nothing when it holds more than `limit` bytes. A file is read at
// its own size (a read of the limit's size would take the limit's memory for every file); a
// device that gives no size (a pipe) is read in pieces, no further than the limit.
std::optional<QByteArray> read_at_most(QIODevice& f, qint64 limit);

// As parse_json_bytes, with the cases of a data file handed to `each` one at a time and not kept
// (read_json_text_streamed): the same limits, in the memory of the text and one case.
ojson parse_json_bytes_streamed(const QByteArray& bytes, const CaseSink& each);

// Writes a JSON value through QSaveFile; throws std::runtime_error with the system's message
// when the file cannot be written (the old file is then left as it was), and with the reason,
// before anything is written, when the file would pass a limit that its readers hold: what is
// saved can always be opened again.
void write_json_file(const QString& path, const ojson& j, int indent);

// The text a value is written as, checked against the readers' limits: throws std::runtime_error
// with the reason when a reader would refuse it.
std::string checked_file_text(const ojson& j, int indent);

// Reads a tool data file envelope: a JSON object whose "cases" is a non-empty list of at most
// MAX_CASES objects. Throws std::runtime_error with the reason otherwise. `app` and `version`
// are not checked.
ojson read_envelope(const QString& path);
// The steps of read_envelope after reading, for a reader that takes the cases one at a time:
// the checks of the case list (an object whose "cases" is a non-empty list of at most MAX_CASES)
// and of one stored case (a record).
void check_envelope_list(const ojson& data);
void check_envelope_case(const ojson& stored);

// The tool name of the suite's data files by their `app` value ("ZIDoru" → 小梁の設計), or
// empty for a value that names no tool of the suite.
QString suite_tool_of_app(const QString& app);
// Throws InputError "「{tool}」のデータファイルです" when the object's `app` names another tool
// of the suite than own_app (a value naming no tool, or none, passes: readers do not check it).
void refuse_other_tool(const ojson& data, const QString& own_app);

// Small typed getters that never insert or index a missing key.
double get_number(const ojson& obj, const char* key, double fallback);
bool get_bool(const ojson& obj, const char* key, bool fallback);
std::string get_string(const ojson& obj, const char* key, const std::string& fallback = {});

// An optional result field as the records write it: the value, or null when absent.
inline ojson opt_json(const std::optional<double>& v) { return v ? ojson(*v) : ojson(nullptr); }

}  // namespace torvi
