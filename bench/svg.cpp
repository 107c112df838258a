#include "dos.h"
#include "svgloader.h"

#include "KorvScreen.h"

#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <string>

#include <malloc.h>

using namespace Korvid;

namespace {

// A drawing of `count` elements as an editor lays them out: groups of ten with their
// own transforms, holding rectangles, ellipses and filled outlines in turn.
std::string drawing(int count)
{
    std::string text = R"~(<svg width="1600" height="1000">)~";
    for (int i = 0; i < count; ++i) {
        const std::string x = std::to_string(i % 160 * 10);
        const std::string y = std::to_string(i / 160 % 100 * 10);
        if (i % 10 == 0)
            text += R"~(<g transform="translate(1,2)">)~";
        switch (i % 3) {
        case 0:
            text += R"~(<rect x=")~" + x + R"~(" y=")~" + y + R"~(" width="8" height="8" style="fill:#ff0000"/>)~";
            break;
        case 1:
            text += R"~(<path sodipodi:type="arc" sodipodi:cx=")~" + x + R"~(" sodipodi:cy=")~" + y
                + R"~(" sodipodi:rx="4" sodipodi:ry="4" style="fill:#00ff00"/>)~";
            break;
        default:
            text += "<path d=\"M " + x + " " + y + " l 8 0 0 8 c 1 1 2 2 -8 0 z\" style=\"fill:#0000ff\"/>";
            break;
        }
        if (i % 10 == 9 || i == count - 1)
            text += "</g>";
    }
    return text + "</svg>";
}

// One load into a fresh screen; the screen and its entities are freed by the caller.
Screen* loadInto(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    Screen* screen = new Screen();
    screen->rootEntity.ownsChildren = true;
    svgloader loader(screen);
    benchmark::DoNotOptimize(loader.loadDocument(document));
    return screen;
}

// Parsing and loading, with the screen and its entities freed outside the timing.
// Freed memory stays with the process and one untimed load touches it first, so every
// size runs on warm pages, as in a running game, rather than timing page faults.
void LoadSvgElements(benchmark::State& state)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    surface_width = 1600;
    surface_height = 1000;
    const std::string text = drawing(static_cast<int>(state.range(0)));
    delete loadInto(text);
    for (auto _ : state) {
        Screen* screen = loadInto(text);
        state.PauseTiming();
        delete screen;
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(LoadSvgElements)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The XML parse alone, the part of the load that the loader cannot make faster.
void ParseSvgXml(benchmark::State& state)
{
    const std::string text = drawing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.FirstChild());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ParseSvgXml)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
