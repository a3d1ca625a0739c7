#pragma once
// The steel beam engine in one include.
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"
#include "tools/sbeam/steel_allow.h"
#include "tools/sbeam/steel_axis.h"
#include "tools/sbeam/steel_calc.h"
#include "tools/sbeam/steel_check.h"
#include "tools/sbeam/steel_process.h"
#include "tools/sbeam/steel_sections.h"
#include "tools/sbeam/steel_tables.h"
