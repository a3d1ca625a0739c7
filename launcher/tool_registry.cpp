// Tool key to window factory. Each tool's window library defines TORVI_HAS_TOOL_<key> for the
// launcher when it is built, and provides torvi_create_<key>_app() in tools/<key>/<key>_app.h.
#include "launcher/tool_mode.h"

// The key serves both as text and as part of a name: TORVI_TOOL_ENTRY(slab) becomes {"slab", [] {
// return torvi_create_slab_app(); }}, with the trailing comma included so that any subset of
// entries still forms a valid list.
#define TORVI_TOOL_ENTRY(key) {#key, [] { return torvi_create_##key##_app(); }},

#ifdef TORVI_HAS_TOOL_slab
#include "tools/slab/slab_app.h"
#endif
#ifdef TORVI_HAS_TOOL_beam
#include "tools/beam/beam_app.h"
#endif
#ifdef TORVI_HAS_TOOL_sbeam
#include "tools/sbeam/sbeam_app.h"
#endif
#ifdef TORVI_HAS_TOOL_crane
#include "tools/crane/crane_app.h"
#endif
#ifdef TORVI_HAS_TOOL_settle
#include "tools/settle/settle_app.h"
#endif
#ifdef TORVI_HAS_TOOL_liq
#include "tools/liq/liq_app.h"
#endif
#ifdef TORVI_HAS_TOOL_bond
#include "tools/bond/bond_app.h"
#endif
#ifdef TORVI_HAS_TOOL_stiff
#include "tools/stiff/stiff_app.h"
#endif
#ifdef TORVI_HAS_TOOL_rcjoint
#include "tools/rcjoint/rcjoint_app.h"
#endif

namespace torvi::tool_mode {

// The map is filled on the first call, and later calls return the same object. An entry needs its
// header block above under the same macro. A key left out makes run_tool() report an unknown tool
// and return 1; with none of the macros defined the map is empty.
const std::map<QString, Factory>& registry() {
    static const std::map<QString, Factory> reg = {
#ifdef TORVI_HAS_TOOL_slab
        TORVI_TOOL_ENTRY(slab)
#endif
#ifdef TORVI_HAS_TOOL_beam
        TORVI_TOOL_ENTRY(beam)
#endif
#ifdef TORVI_HAS_TOOL_sbeam
        TORVI_TOOL_ENTRY(sbeam)
#endif
#ifdef TORVI_HAS_TOOL_crane
        TORVI_TOOL_ENTRY(crane)
#endif
#ifdef TORVI_HAS_TOOL_settle
        TORVI_TOOL_ENTRY(settle)
#endif
#ifdef TORVI_HAS_TOOL_liq
        TORVI_TOOL_ENTRY(liq)
#endif
#ifdef TORVI_HAS_TOOL_bond
        TORVI_TOOL_ENTRY(bond)
#endif
#ifdef TORVI_HAS_TOOL_stiff
        TORVI_TOOL_ENTRY(stiff)
#endif
#ifdef TORVI_HAS_TOOL_rcjoint
        TORVI_TOOL_ENTRY(rcjoint)
#endif
    };
    return reg;
}

}  // namespace torvi::tool_mode
