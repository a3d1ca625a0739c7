#pragma once
// The SS7 import: the result CSV files of a building analysed in SS7 read into one parsed
// record (`parse`), turned into the column and beam lists (`make_lists`, `merge`) and into one
// joint case per joint (`joints`, `make_cases`), and the import's reports. No widgets: the
// window's import command calls these and only shows their messages.
//
// Keys: a beam (level, frame, axis 1, axis 2), axis 1 the lower-numbered end (the beam's end
// L); a column (storey, X axis, Y axis), storey 8F standing on level 8FL; a node (level, X, Y).
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

namespace torvi::rcjoint {

using opt_d = std::optional<double>;

struct BeamKey {
    std::string level, frame, a1, a2;
    auto operator<=>(const BeamKey&) const = default;
    // A frame beginning with Y carries an X-direction beam between two X axes.
    bool x_beam() const { return !frame.empty() && frame[0] == 'Y'; }
};
struct ColKey {
    std::string storey, x, y;
    auto operator<=>(const ColKey&) const = default;
};
struct NodeKey {
    std::string level, x, y;
    auto operator<=>(const NodeKey&) const = default;
};

// A map that keeps the order of first insertion; a later put replaces the value in place.
template <class K, class V>
class Ordered {
public:
    V& put(const K& k, V v) {
        auto [it, fresh] = index_.try_emplace(k, items_.size());
        if (fresh) items_.emplace_back(k, std::move(v));
        else items_[it->second].second = std::move(v);
        return items_[it->second].second;
    }
    const V* find(const K& k) const {
        auto it = index_.find(k);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    V* find(const K& k) {
        auto it = index_.find(k);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    bool contains(const K& k) const { return index_.count(k) != 0; }
    const std::vector<std::pair<K, V>>& items() const { return items_; }
    std::vector<std::pair<K, V>>& items() { return items_; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<std::pair<K, V>> items_;
    std::map<K, size_t> index_;
};

// Bars of one beam end.
struct Ss7End {
    std::array<long long, 3> t{}, b{};  // counts of layers 1 to 3
    std::string dia_t, dia_b;           // bar names, empty without a bar text
    std::string gt, gb;                 // grades as written
    opt_d dtt, dtb;
};
struct Ss7BeamSec {
    std::string name;
    double b = 0, D = 0;
    std::string fc;
    Ss7End L, C, R;
};
struct Ss7BeamMem {
    std::string name;
    opt_d len;
    std::pair<double, double> rig{0, 0};
    std::pair<opt_d, opt_d> face;
};
// The member record of a whole beam: its own stiffness member, or a chain of them.
struct Ss7BeamGeo {
    std::string name;
    opt_d len;
    std::pair<opt_d, opt_d> face;
    int parts = 1;
};
struct Ss7ColMem {
    std::string name;
    opt_d len, Dx, Dy, E;
    std::optional<std::string> fc;  // from the column section list only
};
struct Ss7ColSec {
    std::string name;
    opt_d Dx, Dy;
    std::string fc;
};
struct Point {
    double x = 0, y = 0;
};

// The parsed record of one or more result files.
struct Ss7Parsed {
    std::vector<std::string> levels;  // top first, as SS7 lists them
    std::vector<std::string> axes_x, axes_y;
    Ordered<BeamKey, Ss7BeamSec> beam_sec;
    Ordered<BeamKey, Ss7BeamMem> beam_mem;
    Ordered<BeamKey, Ss7BeamGeo> beam_geo;
    Ordered<BeamKey, double> incl;
    Ordered<ColKey, Ss7ColMem> col_mem;
    Ordered<ColKey, Ss7ColSec> col_sec;
    Ordered<NodeKey, Point> nodes;
    // (level, X, Y, direction, sign) → guarantee record; (level, X, Y, direction) → first-stage.
    Ordered<std::tuple<std::string, std::string, std::string, char, char>, ojson> gua;
    Ordered<std::tuple<std::string, std::string, std::string, char>, ojson> short_;
    std::vector<std::string> missing, found;

    // Indexes built once by `build_index` (called by `parse`): no joint side scans all beams.
    struct Index {
        std::unordered_map<std::string, int> level_at, x_at, y_at;
        // (level, frame, axis) → first beam key in search order whose axis 1 (ends1) or axis 2
        // (ends2) is that axis.
        std::map<std::tuple<std::string, std::string, std::string>, BeamKey> ends1, ends2;
        // (level, X beams?, axis) → keys in search order whose axis 1 / axis 2 is that axis.
        std::map<std::tuple<std::string, bool, std::string>, std::vector<BeamKey>> side1, side2;
        // Nodes of a level on an X axis, on a Y axis (in reading order).
        std::map<std::pair<std::string, std::string>, std::vector<Point>> on_x, on_y;
    } index;
    void build_index();
};

// ---- reading --------------------------------------------------------------------------------

// The number reading of the files: commas removed, SS7's trailing * marks stripped.
opt_d _num(const std::string& text);
struct Bars {
    std::array<long long, 3> n{};
    std::string dia;
};
// A bar text such as 3/2-D29 or 4-D25; nothing for a text of another form. A text of this form
// with an empty count, more than three layers or a count too large throws InputError with the
// detail (the reader adds file and line).
std::optional<Bars> bars(const std::string& text);
std::vector<std::string> _sort_axes(std::vector<std::string> names);

// Reads the files in order. Throws InputError (a reader failure names file and line).
Ss7Parsed parse(const QStringList& paths);
// Parses decoded texts (file name and UTF-8 text per file), as parse does after reading.
Ss7Parsed parse_texts(const std::vector<std::pair<std::string, std::string>>& name_and_text);

std::optional<std::pair<Point, Point>> beam_ends(const Ss7Parsed& P, const BeamKey& key, opt_d length);
opt_d beam_cos(const Ss7Parsed& P, const BeamKey& key, opt_d length);

// ---- lists and cases ------------------------------------------------------------------------

struct Ss7Lists {
    ojson cols = ojson::object(), beams = ojson::object();
    // Marks SS7 gives to members of different sections ("柱 C1", "梁 8G1"): the list keeps the
    // last, so a joint of another member of the mark may get that member's section.
    std::vector<std::string> mixed;
};
Ss7Lists make_lists(const Ss7Parsed& P);
ojson merge(const ojson* old, const ojson& fresh);

struct Joint {
    std::string level, x, y;
    bool operator==(const Joint&) const = default;
};
std::vector<Joint> joints(const Ss7Parsed& P);
struct BeamAt {
    BeamKey key;
    char end;  // L or R: the beam's end at the joint
};
std::optional<BeamAt> beam_at(const Ss7Parsed& P, const std::string& level, const std::string& x,
                              const std::string& y, char side);
const Ss7ColMem* col_at(const Ss7Parsed& P, const std::optional<std::string>& storey, const std::string& x,
                        const std::string& y);
std::pair<std::optional<std::string>, std::optional<std::string>> story_levels(const std::vector<std::string>& levels,
                                                                               const std::string& storey);
// The storey standing on a level: 8F on 8FL and B1F on B1FL; nothing for RFL and other names.
std::optional<std::string> storey_above(const std::string& level);

// What the case making noted for the closing message.
struct CaseNotes {
    std::set<BeamKey> no_length;  // beams placed without a member length (span stays 6000)
    // Columns placed without a length: their hu or hl stays 0, which the calculation of that
    // joint refuses, naming the height to enter.
    std::set<ColKey> no_height;
};
std::vector<ojson> make_cases(const Ss7Parsed& P, const ojson& base, CaseNotes* notes = nullptr);
void apply_short(const Ss7Parsed& P, ojson& c, const Joint& j);
void apply_gua(const Ss7Parsed& P, ojson& c, const Joint& j);
void _far_slab(const Ss7Parsed& P, std::vector<ojson>& cases);
void _short_slab(std::vector<ojson>& cases);

// ---- the import's steps for the window ------------------------------------------------------

extern const char* const SS7_ITEMS_MSG;

// Reading and list making together: either both succeed or InputError, nothing half made.
struct Ss7Read {
    Ss7Parsed P;
    Ss7Lists lists;
};
Ss7Read read_ss7(const QStringList& paths);

// The lists step: the merged lists, the number of marks updated, and the report text.
struct ListsStep {
    ojson cols, beams;
    int upd = 0;
    std::string msg;
};
ListsStep lists_step(const Ss7Read& r, const ojson& shown);

// The cases step: new cases made from the shown case with the merged lists, and the merged
// case list. `path_open` tells whether a data file is open. `fresh` holds the places of the new
// cases in `merged`, in the new cases' order (each case is held once: an import of thousands of
// joints copies no case list). When no case could be made `fresh` is empty, `merged` equals
// the old list and `shown` is -1.
struct CasesStep {
    std::vector<ojson> merged;
    std::vector<size_t> fresh;
    int shown = 0;
    std::string msg;  // the closing message
};
CasesStep cases_step(const Ss7Read& r, const ListsStep& lists, const std::vector<ojson>& old, const ojson& shown,
                     bool path_open, size_t njoints);

}  // namespace torvi::rcjoint
