#pragma once
// Everything the crane window and the test calculator take from the crane engine.
#include "tools/crane/crane_beam.h"
#include "tools/crane/crane_case.h"
#include "tools/crane/crane_custom.h"
#include "tools/crane/crane_engine.h"
#include "tools/crane/crane_file.h"
#include "tools/crane/crane_sections.h"
