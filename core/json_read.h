#pragma once
// The one JSON reader of data and settings files. It reads in one pass, in time linear in the
// text's length, and holds the limits of core/limits.h while it reads: nesting, keys of one
// record, the count of the top-level arrays that have one (cases, tables), and the memory the
// read value takes. It builds the value, hands the cases of a data file over one at a time, or
// only checks that the text would be read.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace torvi {

using ojson = nlohmann::ordered_json;

// Why text was not read. `at` is the byte offset where reading stopped for a fault of the text
// itself (its syntax), and empty for a limit the text passes.
class JsonReadError : public std::runtime_error {
public:
    JsonReadError(const std::string& reason, std::optional<size_t> at_) : std::runtime_error(reason), at(at_) {}
    std::optional<size_t> at;
};

// Reads JSON text (UTF-8, checked by the caller) into a value. Keys keep their order; a key that
// appears twice keeps its first place and takes the later value. Numbers read as the JSON library
// reads them: whole numbers as unsigned or signed integers when they fit, all others as doubles;
// a number too large for a double is a fault. Throws JsonReadError.
ojson read_json_text(std::string_view text);

// As read_json_text, but when the text is an object, each element of its top-level "cases" array
// is handed to `each` (with its number from 1) as soon as it is read, and not kept: the returned
// object holds "cases" as an array of as many nulls, so memory stays at one case. The limits are
// those of read_json_text, so both read the same files. Exceptions of `each` pass through. An
// empty `each` skips the cases: they are checked as they would be read, and not built.
using CaseSink = std::function<void(ojson&& stored, size_t no)>;
ojson read_json_text_streamed(std::string_view text, const CaseSink& each);

// Throws the JsonReadError that read_json_text would throw for this text, building nothing.
void check_json_text(std::string_view text);

}  // namespace torvi
