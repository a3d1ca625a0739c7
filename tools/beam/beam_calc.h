#pragma once
// The RC beam engine: case model, load shapes, continuous-beam analysis, section checks, the
// calculation of a case and the automatic bar arrangement. No widgets here.
#include "tools/beam/beam_analysis.h"
#include "tools/beam/beam_case.h"
#include "tools/beam/beam_design.h"
#include "tools/beam/beam_loads.h"
#include "tools/beam/beam_section.h"
