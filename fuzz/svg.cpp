/*
 * Loads each input through svgloader into a fresh Screen, with a recording renderer and a fixed
 * 800 by 600 surface in place of a real display.
 */
#include "KorvFuzz.h"
#include "KorvRecordingRenderer.h"

#include "dos.h"
#include "svgloader.h"

#include "KorvCoreServices.h"
#include "KorvScreen.h"

using namespace Korvid;

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    return {R"~(<svg width="400" height="300" korvid:xrule="center">
<sodipodi:namedview pagecolor="#102030"/><metadata><title>room</title></metadata>
<g transform="translate(5,5) scale(2)"><rect x="0" y="0" width="10" height="10" style="fill:#ff0000"/>
<path d="M 0 0 L 10 0 C 1 1 2 2 10 10 l 3 3 z" style="fill:#00ff00" transform="matrix(1 0 0 1 2 2)"/>
<path sodipodi:type="arc" sodipodi:cx="5" sodipodi:cy="5" sodipodi:rx="3" sodipodi:ry="3"/>
<text x="1" y="20" style="font-size:12px">Hi<tspan>!</tspan></text></g></svg>)~"};
}

// Loads the input as a drawing, from a file as rooms do, into a screen that is then freed.
void KorvFuzz::read(const Bytes& input)
{
    // Static because CoreServices is handed its address and this function never withdraws it.
    static KorvTest::RecordingRenderer renderer;
    CoreServices::getInstance()->setRenderer(&renderer);
    surface_width = 800;
    surface_height = 600;
    Screen screen;
    screen.rootEntity.ownsChildren = true;
    // Declared after the screen, so it is destroyed first, while the screen it was given still
    // exists.
    svgloader loader(&screen);
    loader.load(inputFile(input, "input.svg"));
}
