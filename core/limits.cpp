/*
 * Builds the Japanese reason texts for passed limits, reading the figures from the constants of
 * core/limits.h so that a changed limit changes its message too.
 */
#include "core/limits.h"

#include <cstring>

namespace torvi {

std::string file_size_limit_message() {
    return "ファイルが大きすぎます（" + std::to_string(MAX_FILE_BYTES / (1024 * 1024)) + " MB まで）";
}

std::string depth_limit_message() { return "入れ子が深すぎます（" + std::to_string(MAX_JSON_DEPTH) + " 段まで）"; }

std::string cases_limit_message() { return "検討データが多すぎます（" + std::to_string(MAX_CASES) + " 件まで）"; }

std::string rows_limit_message(const char* key) {
    return std::string(key) + " の行が多すぎます（" + std::to_string(MAX_TABLE_ROWS) + " 行まで）";
}

std::string keys_limit_message() {
    return "項目が多すぎます（1 つのデータに " + std::to_string(MAX_OBJECT_KEYS) + " 項目まで）";
}

std::string memory_limit_message() { return "データが多すぎます（ファイルの大きさに比べて項目が多すぎます）"; }

std::string array_limit_message(const ArrayLimit& limit) {
    // The figure shown comes from MAX_CASES or MAX_TABLE_ROWS, not from limit.most, so an array
    // with another bound needs a branch here.
    if (std::strcmp(limit.key, "cases") == 0) return cases_limit_message();
    return rows_limit_message(limit.key);
}

}  // namespace torvi
