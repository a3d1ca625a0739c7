#pragma once
// The RC beam engine: case model, load shapes, continuous-beam analysis. No widgets here.
#include "tools/beam/beam_analysis.h"
#include "tools/beam/beam_case.h"
#include "tools/beam/beam_loads.h"
