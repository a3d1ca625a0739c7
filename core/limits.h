#pragma once
// What one data file may hold. Readers refuse a file beyond these figures while they read it,
// writers refuse to save one and imports say so before they add to the cases: the same figures
// everywhere, so that whatever the program saves it can open again.
#include <cstddef>
#include <cstdint>
#include <string>

namespace torvi {

constexpr std::int64_t MAX_FILE_BYTES = 64LL * 1024 * 1024;
// Copying and destroying a value recurse, so nesting is bounded while reading.
constexpr int MAX_JSON_DEPTH = 64;
constexpr std::size_t MAX_CASES = 10000;
constexpr std::size_t MAX_TABLE_ROWS = 1000;  // rows of a bar, load or standard table
// Keys of one record. A reader lays a stored case over a new one key by key, at a cost of the
// product of the two key counts: this bound keeps the largest file a reader accepts within
// seconds. No record of the suite comes near it (the largest are a standard joint table, one key
// per catalogue section, and a joint case's column and beam lists, one key per mark).
constexpr std::size_t MAX_OBJECT_KEYS = 1000;
// The memory a read file takes, counted from its text as it is read: at most this many bytes per
// byte of the file beyond a fixed allowance. Files the program writes take 3 to 4 bytes per byte,
// the same files written without blanks 6 to 7; text of nothing but empty records would take 16.
constexpr std::size_t MAX_READ_BYTES_PER_FILE_BYTE = 10;
constexpr std::size_t READ_BYTES_ALLOWANCE = 32u * 1024 * 1024;

// The arrays of a data file's top level that have a count limit of their own.
struct ArrayLimit {
    const char* key;
    std::size_t most;
};
inline constexpr ArrayLimit ENVELOPE_LIMITS[] = {
    {"cases", MAX_CASES},
    {"rebar_table", MAX_TABLE_ROWS},
    {"floor_loads", MAX_TABLE_ROWS},
};

// The reasons given when a limit is passed, in the same words wherever it is found.
std::string file_size_limit_message();          // ファイルが大きすぎます（64 MB まで）
std::string depth_limit_message();              // 入れ子が深すぎます（64 段まで）
std::string cases_limit_message();              // 検討データが多すぎます（10000 件まで）
std::string rows_limit_message(const char* key);  // {key} の行が多すぎます（1000 行まで）
std::string keys_limit_message();
std::string memory_limit_message();
// The reason for an array of the top level past its limit.
std::string array_limit_message(const ArrayLimit& limit);

}  // namespace torvi
