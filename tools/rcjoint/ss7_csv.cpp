/*
 * Turns the raw bytes of a CSV file into rows of UTF-8 cells. read_csv_file checks the size, loads
 * the bytes and passes them through decode_ss7, then hands the text to read_csv, which scans it
 * once from front to back. Decoding must come first, because the scanner compares single bytes
 * with commas, quotes and line ends and counts characters by UTF-8 lead bytes. No state outlives a
 * call.
 */
#include "tools/rcjoint/ss7_csv.h"

#include <QFile>
#include <QFileInfo>

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>

#include "core/data_file.h"
#include "core/file_error.h"

namespace torvi::rcjoint {

// A line of 0 or less selects the message without a line number, for failures of the file as a
// whole.
Ss7Error::Ss7Error(const std::string& file, long line, const std::string& detail)
    : InputError(line > 0 ? file + " の " + std::to_string(line) + " 行目：" + detail : file + "：" + detail) {}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* e = p + s.size();
    while (p < e) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        // lo and hi bound only the second byte, where overlong forms, surrogates and too large
        // values show: E0 80 80 fails because 80 is below A0.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c == 0xE0) n = 2, lo = 0xA0;
        else if (c == 0xED) n = 2, hi = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) n = 2;
        else if (c == 0xF0) n = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) n = 3;
        else if (c == 0xF4) n = 3, hi = 0x8F;
        else return false;
        // Needs n bytes after the lead, tested before p[1] is read: E3 81 at the end has n = 2 and
        // e - p = 2, so it fails.
        if (e - p <= n) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= n; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += n + 1;
    }
    return true;
}

struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// Code page 932 to UTF-8; with `stop` the first sequence that does not convert fails the whole
// conversion (returns false), else it becomes U+FFFD.
bool cp932_to_utf8(std::string_view bytes, bool stop, std::string& out) {
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> cnv(ucnv_open("windows-31j", &err));
    if (U_FAILURE(err)) return false;
    ucnv_setToUCallBack(cnv.get(), stop ? UCNV_TO_U_CALLBACK_STOP : UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                        nullptr, &err);
    if (U_FAILURE(err)) return false;
    // No code page 932 byte yields more than one UTF-16 unit, so the byte count suffices, plus one
    // for the terminator.
    std::u16string wide(bytes.size() + 1, u'\0');
    const int32_t n = ucnv_toUChars(cnv.get(), reinterpret_cast<UChar*>(wide.data()), int32_t(wide.size()), bytes.data(),
                                    int32_t(bytes.size()), &err);
    if (U_FAILURE(err)) return false;
    wide.resize(size_t(n));
    // The converter may substitute the control character U+001A; the replacement character
    // shows the engineer that something was lost.
    if (!stop)
        for (auto& ch : wide)
            if (ch == 0x1A) ch = 0xFFFD;
    int32_t len = 0;
    UErrorCode e2 = U_ZERO_ERROR;
    // Measures only: with no buffer ICU sets len and reports an overflow in e2. That code must be
    // reset before the second call, since ICU functions return at once on a failure code.
    u_strToUTF8WithSub(nullptr, 0, &len, reinterpret_cast<const UChar*>(wide.data()), int32_t(wide.size()), 0xFFFD,
                       nullptr, &e2);
    out.assign(size_t(len), '\0');
    e2 = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), len, &len, reinterpret_cast<const UChar*>(wide.data()), int32_t(wide.size()), 0xFFFD,
                       nullptr, &e2);
    return U_SUCCESS(e2);
}

}  // namespace

std::string decode_ss7(std::string_view bytes, Ss7Encoding* used) {
    std::string_view b = bytes;
    if (b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
    if (valid_utf8(b)) {
        if (used) *used = Ss7Encoding::Utf8;
        return std::string(b);
    }
    std::string out;
    // Takes the whole input, not b, since the mark is dropped only for UTF-8. Bytes 82 A0 arrive
    // here because 82 cannot lead a UTF-8 sequence.
    if (cp932_to_utf8(bytes, true, out)) {
        if (used) *used = Ss7Encoding::Cp932;
        return out;
    }
    if (used) *used = Ss7Encoding::Cp932Replaced;
    if (!cp932_to_utf8(bytes, false, out)) throw InputError("文字コード CP932 の変換器が使えません");
    return out;
}

// Each outer pass builds one row, and line counts physical lines, so a row after a multi-line cell
// still gets its true number. A final line end adds no extra row.
std::vector<CsvRow> read_csv(std::string_view t, const std::string& file) {
    std::vector<CsvRow> rows;
    long line = 1;
    size_t i = 0;
    const size_t n = t.size();
    while (i < n) {
        CsvRow row;
        row.line = line;
        std::string cell;
        size_t chars = 0;
        bool in_quotes = false;
        long quote_line = 0;
        bool row_done = false;
        // Continuation bytes are not counted, so a three-byte character counts once; a cell of
        // exactly SS7_MAX_CELL_CHARS passes.
        auto push = [&](char c) {
            cell.push_back(c);
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++chars > SS7_MAX_CELL_CHARS)
                throw Ss7Error(file, row.line, "セルが " + std::to_string(SS7_MAX_CELL_CHARS) + " 文字を超えています");
        };
        auto end_cell = [&] {
            row.cells.push_back(std::move(cell));
            cell.clear();
            chars = 0;
        };
        // Tells a line holding only "" (one empty cell) from an empty line (no cells).
        bool cell_started = false;
        while (i < n && !row_done) {
            const char c = t[i];
            if (in_quotes) {
                if (c == '"') {
                    if (i + 1 < n && t[i + 1] == '"') {
                        push('"');
                        i += 2;
                    } else {
                        // Text after the closing quote joins the same cell: "a"b reads as ab.
                        in_quotes = false;
                        ++i;
                    }
                } else {
                    // The CR of a CRLF is skipped here so that the pair counts as one line, on its
                    // LF.
                    if (c == '\n' || (c == '\r' && !(i + 1 < n && t[i + 1] == '\n'))) ++line;
                    push(c);
                    ++i;
                }
                continue;
            }
            if (c == ',') {
                end_cell();
                cell_started = true;
                ++i;
            } else if (c == '\r' || c == '\n') {
                i += (c == '\r' && i + 1 < n && t[i + 1] == '\n') ? 2 : 1;
                ++line;
                row_done = true;
            } else if (c == '"' && cell.empty() && chars == 0) {
                // Quotes open only at the start of a cell; in 5"x the mark is ordinary text.
                in_quotes = true;
                quote_line = line;
                cell_started = true;
                ++i;
            } else {
                push(c);
                cell_started = true;
                ++i;
            }
        }
        if (in_quotes) throw Ss7Error(file, quote_line, "引用符 \" で始まるセルがファイルの終わりまで閉じていません");
        // An empty line is a row without cells, as the spreadsheet dialect reads it.
        if (cell_started || !row.cells.empty()) end_cell();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<CsvRow> read_csv_file(const QString& path) {
    const std::string name = QFileInfo(path).fileName().toStdString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Ss7Error(name, 0, read_failure(f).toStdString());
    if (f.size() > SS7_MAX_FILE_BYTES)
        throw Ss7Error(name, 0, "ファイルが 256 MB を超えています");
    const std::optional<QByteArray> bytes = read_at_most(f, SS7_MAX_FILE_BYTES);
    if (!bytes) throw Ss7Error(name, 0, "ファイルが 256 MB を超えています");
    // The view borrows from bytes, which lives until the return; the rows own their cells.
    return read_csv(decode_ss7(std::string_view(bytes->constData(), size_t(bytes->size()))), name);
}

}  // namespace torvi::rcjoint
