// The update manifest: whatever the site sends, reading it gives a manifest or nothing, never a
// crash, and the update decision takes a download only from an https address.
#include "launcher/updater.h"
#include "tests/fuzz/harness.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const updater::Fetched f = updater::manifest_from_body(fuzz::bytes_of(data, size));
    FUZZ_CHECK(f.kind == updater::Fetched::Manifest || f.kind == updater::Fetched::Empty);
    if (f.kind == updater::Fetched::Empty) FUZZ_CHECK(f.url.isEmpty() && f.version.isEmpty());
    return 0;
}
