#include "core/json_read.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/limits.h"

namespace torvi {

namespace {

const char* const SYNTAX = "JSON の書式が正しくありません";

// Bytes the heap gives for a request of n bytes (glibc: 8 bytes of header, 16-byte steps, 32 at
// least). The count is only an estimate; what matters is that it is the same for every reading
// of the same text.
constexpr size_t chunk(size_t n) {
    const size_t c = (n + 8 + 15) & ~size_t(15);
    return c < 32 ? 32 : c;
}
constexpr size_t SLOT = sizeof(ojson);                     // a value inside its parent
constexpr size_t CONTAINER = chunk(sizeof(ojson::array_t));  // an array's or object's own block
constexpr size_t STRING = chunk(sizeof(std::string));       // a string value's own block
constexpr size_t KEY = sizeof(std::string);                // the key beside a member's value
constexpr size_t SHORT_TEXT = 15;                          // texts up to this length need no block

constexpr size_t text_cost(size_t len) { return len > SHORT_TEXT ? chunk(len + 1) : 0; }

using Members = std::vector<std::pair<std::string, ojson>>;

// Objects with up to this many keys look for a repeated key by comparing with each; larger ones
// through a hash index, so that a record of many keys is read in linear time.
constexpr size_t LINEAR_KEYS = 8;

// A hash index of the keys of one open object: open addressing over a table whose slots hold a
// member's place plus one (0: free). Reused from object to object.
class KeyIndex {
public:
    // The place of an earlier member with the key of the last one; none after indexing it.
    std::optional<size_t> add_last(const Members& m) {
        if (4 * m.size() > slots_.size()) rebuild(m, m.size() - 1);
        return put(m, m.size() - 1);
    }
    void clear() {
        if (on_) std::fill(slots_.begin(), slots_.end(), 0u);
        on_ = false;
    }
    bool on() const { return on_; }
    // Indexes every member (their keys are distinct).
    void start(const Members& m) {
        on_ = true;
        rebuild(m, m.size());
    }

private:
    std::vector<std::uint32_t> slots_;
    bool on_ = false;

    std::optional<size_t> put(const Members& m, size_t i) {
        const size_t mask = slots_.size() - 1;
        for (size_t s = std::hash<std::string_view>{}(m[i].first) & mask;; s = (s + 1) & mask) {
            if (slots_[s] == 0) {
                slots_[s] = std::uint32_t(i + 1);
                return std::nullopt;
            }
            if (m[slots_[s] - 1].first == m[i].first) return slots_[s] - 1;
        }
    }

    // A table at most a quarter full, holding the first `count` members.
    void rebuild(const Members& m, size_t count) {
        size_t n = slots_.empty() ? 64 : slots_.size();
        while (n < 4 * m.size()) n *= 2;
        slots_.assign(n, 0u);
        for (size_t i = 0; i < count; ++i) (void)put(m, i);
    }
};

enum class Mode { build, stream, check };

class Reader {
public:
    Reader(std::string_view text, Mode mode, const CaseSink* sink)
        : b_(text.data()), p_(text.data()), e_(text.data() + text.size()), mode_(mode), sink_(sink) {
        // One buffer per nesting level, made before reading: a level's buffer is referred to while
        // deeper levels are read, so the list of buffers never grows during the read.
        items_.resize(size_t(MAX_JSON_DEPTH) + 1);
        members_.resize(size_t(MAX_JSON_DEPTH) + 1);
        key_index_.resize(size_t(MAX_JSON_DEPTH) + 1);
        const size_t n = text.size();
        const size_t most = std::numeric_limits<size_t>::max();
        budget_ = n > (most - READ_BYTES_ALLOWANCE) / MAX_READ_BYTES_PER_FILE_BYTE
                      ? most
                      : READ_BYTES_ALLOWANCE + MAX_READ_BYTES_PER_FILE_BYTE * n;
    }

    ojson document() {
        ws();
        ojson v = value(0, nullptr, nullptr);
        ws();
        if (p_ != e_) fail(p_);
        return v;
    }

private:
    const char* b_;
    const char* p_;
    const char* e_;
    Mode mode_;
    const CaseSink* sink_;
    size_t budget_;
    // Reused buffers per nesting level: the elements of the open array or object at that level.
    std::vector<std::vector<ojson>> items_;
    std::vector<Members> members_;
    std::vector<KeyIndex> key_index_;
    std::string scratch_;

    bool skipping_ = false;  // inside a case that is checked, not built (streaming without a sink)

    bool building() const { return mode_ != Mode::check && !skipping_; }

    [[noreturn]] void fail(const char* at) const { throw JsonReadError(SYNTAX, size_t(at - b_)); }
    [[noreturn]] static void refuse(const std::string& reason) { throw JsonReadError(reason, std::nullopt); }

    void charge(size_t bytes) {
        if (bytes > budget_) refuse(memory_limit_message());
        budget_ -= bytes;
    }

    void ws() {
        while (p_ != e_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // A value starting at p_ (blanks skipped); `depth` containers are open around it. `limit`
    // is the count limit of an array at this place; `stream` hands its elements to the sink.
    ojson value(int depth, const ArrayLimit* limit, const CaseSink* stream) {
        if (p_ == e_) fail(p_);
        charge(SLOT);
        switch (*p_) {
            case '{':
                return object(depth);
            case '[':
                return array(depth, limit, stream);
            case '"': {
                ++p_;
                const size_t len = string_into(scratch_);
                charge(STRING + text_cost(len));
                return building() ? ojson(scratch_) : ojson();
            }
            case 't':
                literal("true");
                return ojson(true);
            case 'f':
                literal("false");
                return ojson(false);
            case 'n':
                literal("null");
                return ojson(nullptr);
            default:
                return number();
        }
    }

    void literal(const char* word) {
        for (const char* w = word; *w; ++w, ++p_)
            if (p_ == e_ || *p_ != *w) fail(p_);
    }

    // Whether the container just opened closes at once (blanks skipped).
    bool closed(char close) {
        ws();
        if (p_ == e_ || *p_ != close) return false;
        ++p_;
        return true;
    }

    // After an element: whether another follows (a comma), or the container closes.
    bool more(char close) {
        ws();
        if (p_ == e_) fail(p_);
        if (*p_ != ',' && *p_ != close) fail(p_);
        return *p_++ == ',';
    }

    void open(int depth) {
        // The parser keeps its own stack, but copying and destroying a value recurse.
        if (depth >= MAX_JSON_DEPTH) refuse(depth_limit_message());
        charge(CONTAINER);
        ++p_;
    }

    ojson array(int depth, const ArrayLimit* limit, const CaseSink* stream) {
        open(depth);
        std::vector<ojson>& items = items_[size_t(depth)];
        items.clear();
        size_t count = 0;
        size_t room = 0;  // the elements the buffer holds, as counted
        if (!closed(']')) {
            do {
                ws();
                if (limit && count == limit->most) refuse(array_limit_message(*limit));
                if (stream && !*stream) skipping_ = true;
                ojson v = value(depth + 1, nullptr, nullptr);
                skipping_ = false;
                ++count;
                // The elements wait in the buffer of their level until the array closes, and the
                // buffer stays beside them once they are moved into it: its growth counts against
                // the file's allowance too, else a long array of small values takes twice what its
                // values are charged. Counted by the array's own length, in every way of reading.
                if (count > room) {
                    const size_t grown = std::max<size_t>(16, 2 * room);
                    charge((grown - room) * SLOT);
                    room = grown;
                }
                if (stream && *stream) {
                    (*stream)(std::move(v), count);
                } else if (building() && !stream) {
                    items.push_back(std::move(v));
                }
            } while (more(']'));
        }
        if (!building()) return ojson();
        ojson out(ojson::value_t::array);
        auto& a = out.get_ref<ojson::array_t&>();
        if (stream) {
            a.resize(count);  // the streamed elements leave their places, as nulls
        } else {
            a.reserve(items.size());
            for (ojson& v : items) a.push_back(std::move(v));
        }
        items.clear();
        return out;
    }

    ojson object(int depth) {
        open(depth);
        auto& members = members_[size_t(depth)];
        members.clear();
        KeyIndex& keys = key_index_[size_t(depth)];
        bool seen_cases = false;
        std::string key;
        if (!closed('}')) {
            do {
                ws();
                if (p_ == e_ || *p_ != '"') fail(p_);
                ++p_;
                const size_t len = string_into(key);
                charge(KEY + text_cost(len));
                ws();
                if (p_ == e_ || *p_ != ':') fail(p_);
                ++p_;
                ws();
                const ArrayLimit* limit = nullptr;
                const CaseSink* stream = nullptr;
                if (depth == 0) {
                    for (const ArrayLimit& l : ENVELOPE_LIMITS)
                        if (key == l.key) limit = &l;
                    if (key == "cases" && p_ != e_ && *p_ == '[') {
                        if (mode_ == Mode::stream) {
                            // Cases already handed over cannot be taken back for a later list.
                            if (seen_cases) refuse("cases が 2 つあります");
                            stream = sink_;
                        }
                        seen_cases = true;
                    }
                }
                ojson v = value(depth + 1, limit, stream);
                add_member(members, keys, std::move(key), building() ? std::move(v) : ojson());
            } while (more('}'));
        }
        keys.clear();
        if (!building()) {
            members.clear();
            return ojson();
        }
        ojson out(ojson::value_t::object);
        auto& m = out.get_ref<ojson::object_t&>();
        m.reserve(members.size());
        using Base = ojson::object_t::Container;
        for (auto& [k, v] : members) static_cast<Base&>(m).emplace_back(std::move(k), std::move(v));
        members.clear();
        return out;
    }

    // A member joins the open object; a key given again keeps its first place and takes the
    // later value.
    static void add_member(Members& members, KeyIndex& keys, std::string&& key, ojson&& v) {
        if (!keys.on()) {
            for (auto& [k, old] : members)
                if (k == key) {
                    old = std::move(v);
                    return;
                }
            members.emplace_back(std::move(key), std::move(v));
            if (members.size() > LINEAR_KEYS) keys.start(members);
        } else {
            members.emplace_back(std::move(key), std::move(v));
            if (const auto at = keys.add_last(members)) {
                members[*at].second = std::move(members.back().second);
                members.pop_back();
            }
        }
        if (members.size() > MAX_OBJECT_KEYS) refuse(keys_limit_message());
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    unsigned hex4() {
        if (e_ - p_ < 4) fail(e_);
        unsigned u = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(p_[i]);
            if (h < 0) fail(p_ + i);
            u = u * 16 + unsigned(h);
        }
        p_ += 4;
        return u;
    }

    static void put_utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // The text of a string whose opening quote is behind p_, into `out`; p_ ends after the
    // closing quote. Returns the text's length in bytes. The bytes are valid UTF-8 already.
    size_t string_into(std::string& out) {
        out.clear();
        for (;;) {
            const char* run = p_;
            while (p_ != e_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
            out.append(run, size_t(p_ - run));
            if (p_ == e_) fail(p_);
            if (*p_ == '"') {
                ++p_;
                return out.size();
            }
            if (*p_ != '\\') fail(p_);  // a control character
            ++p_;
            if (p_ == e_) fail(p_);
            const char c = *p_++;
            switch (c) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) fail(p_ - 1);
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (e_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') fail(p_);
                        p_ += 2;
                        const unsigned lo = hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) fail(p_ - 1);
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    put_utf8(out, cp);
                    break;
                }
                default:
                    fail(p_ - 1);
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    ojson number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == e_) fail(p_);
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != e_ && digit(*p_)) ++p_;
        } else {
            fail(p_);
        }
        bool whole = true;
        if (p_ != e_ && *p_ == '.') {
            ++p_;
            if (p_ == e_ || !digit(*p_)) fail(p_);
            while (p_ != e_ && digit(*p_)) ++p_;
            whole = false;
        }
        if (p_ != e_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != e_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == e_ || !digit(*p_)) fail(p_);
            while (p_ != e_ && digit(*p_)) ++p_;
            whole = false;
        }
        if (whole) {
            if (negative) {
                std::int64_t i = 0;
                if (std::from_chars(start, p_, i).ec == std::errc()) return ojson(i);
            } else {
                std::uint64_t u = 0;
                if (std::from_chars(start, p_, u).ec == std::errc()) return ojson(u);
            }
        }
        double d = 0.0;
        const auto r = std::from_chars(start, p_, d);
        if (r.ec == std::errc::result_out_of_range) {
            if (overflows(start, p_)) fail(start);
            d = negative ? -0.0 : 0.0;  // below the smallest double: zero, as strtod gives
        } else if (r.ec != std::errc() || r.ptr != p_) {
            fail(start);
        }
        return ojson(d);
    }

    // Whether a number out of the double range is too large (else it is too small): the place of
    // its first significant digit relative to the decimal point, plus its exponent, is positive.
    static bool overflows(const char* s, const char* end) {
        long long place = 0;  // 10^place is the first significant digit's weight + 1
        bool found = false, point = false;
        const char* q = s;
        if (*q == '-') ++q;
        long long before = 0, zeros_after = 0;
        for (; q != end && (digit(*q) || *q == '.'); ++q) {
            if (*q == '.') {
                point = true;
                continue;
            }
            if (!found && *q == '0') {
                if (point) ++zeros_after;
                continue;
            }
            found = true;
            if (!point) ++before;
        }
        place = before > 0 ? before : -zeros_after;
        long long exp = 0;
        if (q != end && (*q == 'e' || *q == 'E')) {
            ++q;
            const bool neg = q != end && *q == '-';
            if (q != end && (*q == '+' || *q == '-')) ++q;
            for (; q != end; ++q)
                if (exp < 100000) exp = exp * 10 + (*q - '0');
            if (neg) exp = -exp;
        }
        return place + exp > 0;
    }
};

}  // namespace

ojson read_json_text(std::string_view text) { return Reader(text, Mode::build, nullptr).document(); }

ojson read_json_text_streamed(std::string_view text, const CaseSink& each) {
    return Reader(text, Mode::stream, &each).document();
}

void check_json_text(std::string_view text) { Reader(text, Mode::check, nullptr).document(); }

}  // namespace torvi
