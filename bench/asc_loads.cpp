// The .asc loads of the benchmark program: count and parse of a listing, timed.
#include <cstdio>
#include <vector>

#include "bench.h"
#include "platform/platform.h"

void RunAscLoads(uint32_t rings, uint32_t segments)
{
    SceneMesh torus;
    if (!BuildTorusGrid(torus, rings, segments)) {
        std::printf("load    torus %ux%u could not be built\n", rings, segments);
        return;
    }
    std::vector<uint8_t> text = BuildAsc(torus.vertices, torus.vertexCount, torus.faces, torus.faceCount);
    ReleaseMeshArrays(torus, false);
    // The order matters: the second pass overwrites the line ends in place, so the listing as
    // written has to be timed first. Each CR or LF becomes one space, which keeps the byte count
    // equal in both rows.
    for (bool oneLine : {false, true}) {
        if (oneLine)
            for (uint8_t& c : text)
                if (c == '\r' || c == '\n') c = ' ';
        SceneMesh loaded;
        bool read = true;
        constexpr int RUNS = 3;
        const double start = PlatformSeconds();
        for (int run = 0; run < RUNS; ++run) {
            // After a refused load the && skips the parse in the remaining runs, so the time on a
            // row marked refused is no mean of three loads.
            read = read && LoadObjectImage(text.data(), text.size(), loaded);
            // Freeing sits inside the timed loop, so its cost counts towards the mean.
            ReleaseMeshArrays(loaded, false);
        }
        const double ms = 1000.0 * (PlatformSeconds() - start) / RUNS;
        std::printf("load    .asc %7u vertices, %7u faces, %-18s (%9zu bytes): %9.2f ms%s\n", rings * segments,
                    2 * rings * segments, oneLine ? "on one line" : "one entry a line", text.size(), ms,
                    read ? "" : " (refused)");
    }
}
