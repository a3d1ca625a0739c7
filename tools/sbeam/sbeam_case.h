#pragma once
// The steel beam study case: constructors, the small rules other parts ask of a case, and the
// upgrade of cases read from older files. Cases are ordered JSON objects (the file's layout).
#include <optional>
#include <string>
#include <utility>

#include "core/data_file.h"
#include "tools/sbeam/steel_sections.h"

namespace torvi::sbeam {

// Member types.
inline const char* const MEMBER_BEAM = "梁";
inline const char* const MEMBER_WIND = "耐風梁";
inline const char* const MEMBER_STUD = "柱";

// Support types, in the order of the choice list.
inline const char* const BT_CONT = "連続支持(片持ちを含む)";
inline const char* const BT_SIMPLE = "単純支持";
inline const char* const BT_CANT = "片持ち";
extern const std::array<const char*, 3> BEAM_TYPES;
// Older support-type names read as the current ones; other names pass unchanged.
std::string bt_old(const std::string& beam_type);

inline const char* const SUP_PIN = "ピン";
inline const char* const SUP_FIX = "固定";
extern const std::array<const char*, 2> SUP_TYPES;

// In-span combination rules of strong- and weak-axis bending.
inline const char* const WEAK_ALL = "全断面で検定";
inline const char* const WEAK_AT_STRONG = "強軸の最大位置で検定";
extern const std::array<const char*, 2> WEAK_COMB;

ojson new_span(double L = 3.6);
ojson new_case_multi(const std::string& title = "B1");
// The case of 新規: no title, blank axes and one span of length 0.
ojson blank_case();
// The start-up case "サンプル" with strong- and weak-axis loads.
ojson sample_case_weak();

// A new case in the current layout (the argument is not changed). Raises InputError when a
// length, axial force or scallop radius of an older case does not read as a number.
ojson upgrade_case(const ojson& c);
// Axis names brought to spans + 1 ("X3" is followed by "X4", a name without a trailing number
// by an empty name); the key "z" is removed.
ojson& sync_axes(ojson& c);
// The cantilever type keeps only its first span, held at the left ("右端").
ojson& fix_cantilever(ojson& c);

bool is_cant_type(const ojson& c);
bool sup_editable(const ojson& c);
// (left, right) fixity: 1.0 for a fixed editable end, else 0.0.
std::pair<double, double> end_fix(const ojson& c);
std::string sup_text(const ojson& c);
bool is_wind(const ojson& c);
bool has_weak(const ojson& c);
// Span i of the case is a cantilever (the beam engine's topology).
bool span_is_cantilever(const ojson& c, size_t i);
// Weak-axis supports inside span i (0 for cantilevers and the cantilever type).
int n_sup(const ojson& c, size_t i);
// (on, radius mm) of the scallops at the ends of span i.
std::pair<bool, double> span_scallop(const ojson& c, size_t i);

// The section of span i: the table row of the chosen label (else the span's size) for a table
// family, the entered dimensions otherwise. Raises "断面 {size} が {family} の一覧にありません".
ojson span_dims(const ojson& c, size_t i, const std::optional<std::string>& chosen = std::nullopt);
// The span's section property record (catalogue records are shared, not recomputed).
SectionProps span_props(const ojson& c, size_t i, const std::optional<std::string>& chosen = std::nullopt);

}  // namespace torvi::sbeam
