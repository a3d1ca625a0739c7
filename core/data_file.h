#pragma once
#include <QString>

#include <nlohmann/json.hpp>

namespace torvi {

using ojson = nlohmann::ordered_json;

// Serialises as the tool data files do: UTF-8, non-ASCII kept, keys in their order,
// the given indent (1 for most tools, 2 for the slab tool).
std::string dump_json(const ojson& j, int indent);

// Reads a JSON file. Throws std::runtime_error with a readable message on any failure
// (missing file, bad UTF-8, syntax error).
ojson read_json_file(const QString& path);

// Writes a JSON value through QSaveFile; throws std::runtime_error with the system's message
// when the file cannot be written (the old file is then left as it was).
void write_json_file(const QString& path, const ojson& j, int indent);

// Reads a tool data file envelope: a JSON object whose "cases" is a non-empty list of objects.
// Throws std::runtime_error with the reason otherwise. `app` and `version` are not checked.
ojson read_envelope(const QString& path);

// Small typed getters that never insert or index a missing key.
double get_number(const ojson& obj, const char* key, double fallback);
bool get_bool(const ojson& obj, const char* key, bool fallback);
std::string get_string(const ojson& obj, const char* key, const std::string& fallback = {});

}  // namespace torvi
