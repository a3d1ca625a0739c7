#pragma once
// Text of SS7 result CSV files: the decoding of the file's bytes and the reader of the
// spreadsheet dialect (comma; double quotes, doubled inside; quoted cells across lines; CR, LF
// and CRLF line ends). Every refusal names the file and the line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "core/input_error.h"

namespace torvi::rcjoint {

// Limits no real export reaches: a file or a cell beyond them is refused rather than read.
inline constexpr std::int64_t SS7_MAX_FILE_BYTES = 256LL * 1024 * 1024;
inline constexpr size_t SS7_MAX_CELL_CHARS = 131072;

// A failure of the SS7 reader; the message names the file and, where there is one, the line.
class Ss7Error : public InputError {
public:
    Ss7Error(const std::string& file, long line, const std::string& detail);
};

enum class Ss7Encoding { Utf8, Cp932, Cp932Replaced };

// The bytes as UTF-8 text: UTF-8 (a byte-order mark dropped) when they are valid UTF-8, else
// code page 932 when every byte sequence converts, else code page 932 with replacement
// characters for the sequences that do not.
std::string decode_ss7(std::string_view bytes, Ss7Encoding* used = nullptr);

struct CsvRow {
    std::vector<std::string> cells;
    long line = 0;  // the line the row begins on, from 1
};

// The rows of a CSV text (UTF-8). `file` names the file in errors: a quoted cell still open at
// the end of the text, a cell longer than SS7_MAX_CELL_CHARS characters.
std::vector<CsvRow> read_csv(std::string_view text, const std::string& file);

// Reads a file's bytes (refusing a file larger than SS7_MAX_FILE_BYTES), decodes them and reads
// the rows.
std::vector<CsvRow> read_csv_file(const QString& path);

}  // namespace torvi::rcjoint
