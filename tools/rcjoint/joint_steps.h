#pragma once
// The calculation process of a joint result as lines of text: design conditions, beam-end
// strengths, the first-stage and guarantee-design checks and the joint hoops, each as formula,
// substituted numbers and result. Tag "h" marks a heading, "ng" a failed check.
#include <vector>

#include "common/form_model.h"
#include "tools/rcjoint/joint_calc.h"

namespace torvi::rcjoint {

std::vector<form::Step> steps(const ojson& c, const CalcResult& r);
// Appends the lines of direction d.
void _steps_dir(const ojson& c, const DirResult& r, std::vector<form::Step>& lines, char d);

}  // namespace torvi::rcjoint
