// The table of every lane-wise operation of the pixel lane packs, run over arrays of inputs on one pack; included by the test and by its file built for AVX2.
#pragma once

#include <cstdint>

#include "raster/pixel_lanes_rules.h"

// Only templates and plain records here, so the file built for AVX2 shares no inline function
// with the others.

constexpr int LANE_INPUTS = 2048;  // a multiple of every width

struct LaneInputs {
    alignas(32) float a[LANE_INPUTS];
    alignas(32) float b[LANE_INPUTS];
    alignas(32) int32_t i[LANE_INPUTS];
    alignas(32) int32_t j[LANE_INPUTS];
    alignas(32) uint8_t bytes[LANE_INPUTS];
    alignas(32) uint32_t table[256];  // the words Gather reads
};

// What an operation's result is, for comparing: float bits (every NaN alike), or integer words.
enum LaneResult : uint8_t { LANE_FLOAT, LANE_WORD };

template <class L>
struct LaneOps {
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;

    static void PutF(uint32_t* out, F v)
    {
        alignas(32) float f[L::WIDTH];
        L::Store(f, v);
        __builtin_memcpy(out, f, sizeof f);
    }
    static void PutI(uint32_t* out, I v) { L::StoreI(out, v); }
    // A mask as 1 where it holds, else 0.
    static void PutM(uint32_t* out, M m) { PutI(out, L::SelectI(m, L::SplatI(1), L::SplatI(0))); }

    // The operation on the pack of elements [at, at + WIDTH), its results to out[at ..].
    using Run = void (*)(const LaneInputs&, int at, uint32_t* out);
    struct Op {
        const char* name;
        LaneResult result;
        Run run;
    };

#define LANE_F(NAME, EXPR)                                                  \
    {                                                                       \
        NAME, LANE_FLOAT, [](const LaneInputs& in, int at, uint32_t* out) { \
            const F a = L::Load(in.a + at), b = L::Load(in.b + at);         \
            (void)a, (void)b;                                               \
            PutF(out + at, EXPR);                                           \
        }                                                                   \
    }
#define LANE_W(NAME, PUT, EXPR)                                            \
    {                                                                      \
        NAME, LANE_WORD, [](const LaneInputs& in, int at, uint32_t* out) { \
            const F a = L::Load(in.a + at), b = L::Load(in.b + at);        \
            const I i = L::LoadI(in.i + at), j = L::LoadI(in.j + at);      \
            (void)a, (void)b, (void)i, (void)j;                            \
            PUT(out + at, EXPR);                                           \
        }                                                                  \
    }
    static constexpr Op OPS[] = {
        LANE_F("Add", L::Add(a, b)),
        LANE_F("Sub", L::Sub(a, b)),
        LANE_F("Mul", L::Mul(a, b)),
        LANE_F("Div", L::Div(a, b)),
        LANE_F("Sqrt", L::Sqrt(a)),
        LANE_F("Min", L::Min(a, b)),
        LANE_F("Max", L::Max(a, b)),
        LANE_F("Abs", L::Abs(a)),
        LANE_F("Splat", L::Mul(a, L::Splat(0.1f))),
        LANE_F("Keep", L::Keep(L::Less(a, b), a)),
        LANE_F("Select", L::Select(L::LessEqual(b, a), a, b)),
        LANE_F("ToFloat", L::ToFloat(L::LoadI(in.i + at))),
        LANE_F("Set", L::Sub(L::Set(in.a + at), b)),
        LANE_W("SetI", PutI, L::SetI(in.i + at)),
        LANE_W("Less", PutM, L::Less(a, b)),
        LANE_W("LessEqual", PutM, L::LessEqual(a, b)),
        LANE_W("LessI", PutM, L::LessI(i, j)),
        LANE_W("And", PutM, L::And(L::Less(a, b), L::LessEqual(L::Splat(-1.0f), a))),
        LANE_W("ZeroByteMask", PutM, L::ZeroByteMask(in.bytes + at)),
        LANE_W("SelectI", PutI, L::SelectI(L::LessI(j, i), i, j)),
        LANE_W("Round", PutI, L::Round(a)),
        LANE_W("Truncate", PutI, L::Truncate(a)),
        // Lane k holds start + (at + k) * step, the same whatever the width; the step wraps.
        LANE_W("RampI", PutI,
               L::RampI(int32_t(0x7FFFFFF0u + uint32_t(at) * 0x2345679u), int32_t(0x2345679u))),
        LANE_W("SplatI", PutI, L::AddI(i, L::SplatI(-7))),
        LANE_W("AddI", PutI, L::AddI(i, j)),
        LANE_W("AndI", PutI, L::AndI(i, j)),
        LANE_W("OrI", PutI, L::OrI(i, j)),
        LANE_W("ShiftLeft", PutI, L::template ShiftLeft<9>(i)),
        LANE_W("ShiftRight", PutI, L::template ShiftRight<8>(i)),
        LANE_W("ShiftRightArithmetic", PutI, L::template ShiftRightArithmetic<8>(i)),
        LANE_W("ClampToByte", PutI, L::ClampToByte(i)),
        LANE_W("Gather", PutI, L::Gather(in.table, L::AndI(i, L::SplatI(0xFF)))),
        LANE_W("AddSaturateBytes", PutI, L::AddSaturateBytes(i, j)),
        LANE_W("SubSaturateBytes", PutI, L::SubSaturateBytes(i, j)),
        LANE_W("AverageBytes", PutI, L::AverageBytes(i, j)),
        LANE_W("TexelIndices", PutI, TexelIndices<L>(i, j)),
        // Bit k of the mask for lane k.
        {"MaskBits", LANE_WORD, [](const LaneInputs& in, int at, uint32_t* out) {
             const uint32_t bits = L::MaskBits(L::Less(L::Load(in.a + at), L::Load(in.b + at)));
             for (int k = 0; k < L::WIDTH; ++k) out[at + k] = (bits >> k) & 1;
         }},
    };
#undef LANE_F
#undef LANE_W
    static constexpr int COUNT = int(sizeof OPS / sizeof OPS[0]);

    // Every operation on every pack of the inputs: out[op * LANE_INPUTS + element].
    static void RunAll(const LaneInputs& in, uint32_t* out)
    {
        for (int op = 0; op < COUNT; ++op)
            for (int at = 0; at < LANE_INPUTS; at += L::WIDTH) OPS[op].run(in, at, out + op * LANE_INPUTS);
    }
};
