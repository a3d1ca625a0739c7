#pragma once
// What the slab window shows of one result, without widgets: the text of the 計算過程 tab with
// its calculation notes, and the lines of the message area.
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "tools/slab/slab_calc.h"

namespace torvi::slab {

// The notes below the steps, worded after the judgement limit `limit` that the automatic
// spacing is chosen by.
QStringList calc_notes(double limit);

// The steps of one result of the case c, then a blank line and the notes.
QString detail_text(const SlabInput& c, const SlabResult& r);

// The message lines: each line of the result's info, tagged "ng" when it begins with "NG" or
// "※Ly<Lx" or holds "エラー"; without any, the single line of success.
std::vector<std::pair<QString, QString>> info_lines(const SlabResult& r);

}  // namespace torvi::slab
