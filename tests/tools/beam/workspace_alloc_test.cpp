// A second analysis in the same workspace allocates nothing. Every global operator new of this
// program is counted, so it runs on the plain GoogleTest main and links the engine alone.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tools/beam/beam_analysis.h"

namespace {
// Relaxed counting is enough, as no other data is handed over through the counter; the tests only
// take differences of it.
std::atomic<long> g_allocations{0};

// malloc(0) may return null, which would be reported here as out of memory, so a request for
// nothing asks for one byte.
void* counted(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// With 8-byte pointers, alignment 64 and a block at 1008, base is 1016 and p becomes 1079 / 64 *
// 64 = 1024; the 8 bytes before p hold 1008. The result lies at most 8 + 63 bytes into the block,
// which the extra room in the malloc size covers. Raising small alignments to the size of a
// pointer keeps that slot aligned too.
void* counted_aligned(std::size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Portable aligned block: the start of the malloc'ed block is kept just before the aligned one.
    const std::size_t al = std::max(static_cast<std::size_t>(a), sizeof(void*));
    void* raw = std::malloc(n + al + sizeof(void*));
    if (!raw) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void* p = reinterpret_cast<void*>((base + al - 1) / al * al);
    static_cast<void**>(p)[-1] = raw;
    return p;
}
// Takes only pointers from counted_aligned, since it reads the slot in front of them; null has no
// such slot, and deleting null is allowed.
void free_aligned(void* p) {
    if (p) std::free(static_cast<void**>(p)[-1]);
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counted_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted_aligned(n, a); }
// The nothrow forms report failure by returning null, so they cannot go through counted, which
// throws.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// An aligned pointer is not the start of its malloc block, so the aligned forms must not pass it
// to std::free directly.
void operator delete(void* p, std::align_val_t) noexcept { free_aligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free_aligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free_aligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free_aligned(p); }

using namespace torvi;
using namespace torvi::beam;

namespace {

ojson load(const char* shape, ojson prm, bool both = false) {
    return ojson{{"shape", shape}, {"prm", std::move(prm)}, {"both", both}};
}

struct AllocCase {
    const char* name;
    int spans;
    const char* cantilever;
    const char* method;
};

class SecondAnalysis : public ::testing::TestWithParam<AllocCase> {};

// Point loads, distributed loads and cantilevers, so every buffer of the workspace is used.
TEST_P(SecondAnalysis, AllocatesNothing) {
    const AllocCase& p = GetParam();
    ojson c = new_case();
    c["method"] = p.method;
    c["cantilever"] = p.cantilever;
    c["spans"] = ojson::array();
    for (int i = 0; i < p.spans; ++i) {
        // Lengths grow by 0.3 m a span, 6.0, 6.3, 6.6 and so on, so the spans differ from each
        // other.
        ojson s = new_span(6.0 + 0.3 * i);
        s["loads"] = ojson::array({load("uni", {{"A", 3.0}, {"w", 8.0}}), load("P_n", {{"P", 5.0}, {"n", 4}}, true),
                                   load("C_tip", {{"P", 3.0}}), load("trap45", {{"A", 1.8}, {"w", 6.0}})});
        c["spans"].push_back(s);
    }
    // Built before counting starts, so allocations made while reading the JSON stay out of the
    // measurement.
    const BeamInput in = analysis_input(c);
    Workspace ws;
    analyze(in, ws);
    // Kept as a plain number because the second run writes its results over the first ones in ws.
    const double first = ws.spans().front().ML + ws.spans().back().delta_e;
    const long before = g_allocations.load();
    analyze(in, ws);
    const long during = g_allocations.load() - before;
    EXPECT_EQ(during, 0) << p.name;
    // Compared exactly: the same input must give the same bits, so anything left in the buffers by
    // the first run would show here.
    EXPECT_EQ(ws.spans().front().ML + ws.spans().back().delta_e, first);
    // The counter does count: a copy of the results allocates.
    const long copy_before = g_allocations.load();
    const std::vector<SpanResult> copy = ws.spans();
    EXPECT_GT(g_allocations.load() - copy_before, 0);
    EXPECT_EQ(copy.size(), static_cast<size_t>(p.spans));
}

const AllocCase ALLOC_CASES[] = {
    {"five_spans_fixed_moment_method", 5, "なし", "固定モーメント法"},
    {"sixteen_spans_repeated_distribution", 16, "なし", "精算（収束計算）"},
    {"cantilevers_at_both_ends", 4, "両端", "固定モーメント法"},
    {"one_span", 1, "なし", "固定モーメント法"},
};
// The case name becomes part of the test name in place of an index, so it may hold only letters,
// digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Workspace, SecondAnalysis, ::testing::ValuesIn(ALLOC_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A smaller beam after a larger one reuses the larger buffers.
TEST(SecondAnalysisFewerSpans, AllocatesNothing) {
    ojson big = new_case(), small = new_case();
    for (ojson* c : {&big, &small}) (*c)["spans"] = ojson::array();
    for (int i = 0; i < 6; ++i) big["spans"].push_back(new_span());
    for (int i = 0; i < 3; ++i) small["spans"].push_back(new_span());
    const BeamInput a = analysis_input(big), b = analysis_input(small);
    Workspace ws;
    // The larger beam has to go first, as this run sizes the buffers that the smaller one then
    // fits into.
    analyze(a, ws);
    const long before = g_allocations.load();
    analyze(b, ws);
    EXPECT_EQ(g_allocations.load() - before, 0);
    // The results must shrink to the smaller beam, with none of the six earlier spans left at the
    // end.
    EXPECT_EQ(ws.spans().size(), 3u);
}

}  // namespace
