#pragma once
// The .liq data file: reading (every case through upgrade_case) and the written form of a case,
// which keeps what was typed so that every file the tool writes opens again.
#include <vector>

#include <QString>

#include "core/data_file.h"

namespace torvi::liq {

inline constexpr const char* APP_NAME_IN_FILE = "Liquefaction";
inline constexpr int FILE_VERSION = 2;

// The cases of a .liq file, upgraded. Throws std::runtime_error with the reason (shown after
// "ファイルを開けませんでした。\n"): unreadable file, bad JSON, no cases, a case or a layer that
// is not a record.
std::vector<ojson> read_cases(const QString& path);
// The same for a file already read.
std::vector<ojson> cases_of(const ojson& data);

// A case as the file holds it: the keys in their order, M, gwl and the layer values as numbers
// when their texts read as numbers and unchanged otherwise, each layer with exactly z, N, g, Fc.
ojson file_case(const ojson& c);

// The whole file object of a case list.
ojson file_data(const std::vector<ojson>& cases);

// Writes the file through QSaveFile; throws std::runtime_error when it cannot be written.
void write_cases(const QString& path, const std::vector<ojson>& cases);

}  // namespace torvi::liq
