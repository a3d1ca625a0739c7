#pragma once
#include <cstddef>
#include <optional>

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace torvi {

using ojson = nlohmann::ordered_json;

// Serialises as the tool data files do: UTF-8, non-ASCII kept, keys in their order,
// the given indent (1 for most tools, 2 for the slab tool).
std::string dump_json(const ojson& j, int indent);

// Limits no real file reaches: a file beyond them is refused before it can exhaust the stack
// (nesting), the memory (size) or the user's patience (cases).
constexpr int MAX_JSON_DEPTH = 64;
constexpr qint64 MAX_FILE_BYTES = 64LL * 1024 * 1024;
constexpr size_t MAX_CASES = 10000;
constexpr size_t MAX_TABLE_ROWS = 1000;  // rows of a bar, load or standard table

// Parses JSON text (UTF-8, a byte-order mark allowed). Throws std::runtime_error with a Japanese
// reason naming the line and column where reading stopped: text that is not UTF-8 (UTF-16, a
// stray byte), nesting deeper than MAX_JSON_DEPTH, a syntax error.
ojson parse_json_bytes(const QByteArray& bytes);

// Reads a JSON file through parse_json_bytes. Throws std::runtime_error with a readable message
// on any failure (missing file, larger than MAX_FILE_BYTES, bad UTF-8, syntax error).
ojson read_json_file(const QString& path);

// Writes a JSON value through QSaveFile; throws std::runtime_error with the system's message
// when the file cannot be written (the old file is then left as it was).
void write_json_file(const QString& path, const ojson& j, int indent);

// Reads a tool data file envelope: a JSON object whose "cases" is a non-empty list of at most
// MAX_CASES objects. Throws std::runtime_error with the reason otherwise. `app` and `version`
// are not checked.
ojson read_envelope(const QString& path);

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
