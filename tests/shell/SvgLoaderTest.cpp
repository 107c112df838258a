/*
 * Runs svgloader from SVG text to finished entities: TinyXML parses a drawing, the loader fills a
 * screen, and the tests compare the printed entities with expected lines. NotingLoader overrides
 * the two hooks through which the loader makes a screen and adds an entity, so a test can see what
 * was handed over or refuse one kind. logLines captures the error stream, where skipped elements
 * are reported. The default drawing is 400 x 300 in an 800 x 600 window, so expected values are
 * mostly double the numbers in the SVG.
 */
#include "SvgLoaderFixture.h"

#include "dos.h"
#include "svgloader.h"
#include "svgvalues.h"

#include "KorvCoreServices.h"
#include "KorvRenderer.h"
#include "KorvScreen.h"
#include "KorvScreenLabel.h"
#include "KorvScreenMesh.h"
#include "KorvScreenShape.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <vector>

using namespace Korvid;
using KorvTest::SvgLoaderTest;

namespace {

// A loader that notes what it was handed for each entity, and can refuse one kind.
class NotingLoader : public svgloader {
public:
    using svgloader::svgloader;

    Screen* createScreen() override
    {
        ++screensMade;
        return svgloader::createScreen();
    }

    // Notes the entity before deciding on it, so a refused one is still counted in notes.
    // Returning false without calling the base class keeps the entity out of the screen.
    bool addChild(ScreenEntity* entity, TiXmlElement* element, svgtype kind, const svgtransform& transform) override
    {
        // Attribute returns null when the attribute is absent, so the pointer is tested before a
        // string is built from it.
        const char* click = element->Attribute("korvid:onClick");
        notes.push_back(std::to_string(static_cast<int>(kind)) + " " + textAttribute(element, "id").getSTLString()
            + (click ? std::string(" onClick=") + click : std::string()));
        lastTransform = transform;
        if (kind == refused)
            return false;
        return svgloader::addChild(entity, element, kind, transform);
    }

    int screensMade = 0;
    std::vector<std::string> notes;
    svgtransform lastTransform;
    // The value -1 matches none of the kinds the tests see (0 to 3), so nothing is refused until a
    // test sets this.
    svgtype refused = static_cast<svgtype>(-1);
};

} // namespace

// Every kind of the subset in one drawing as an editor saves it: a group's transform,
// the editor's namespaces, metadata, definitions and styles around what is drawn.
TEST_F(SvgLoaderTest, EditorDrawingBecomesTheEntityTree)
{
    // The raw string needs its ~ delimiter because the drawing contains a closing parenthesis
    // followed by a quote, as in onClick="hit()", which would end a plain raw string early.
    const std::string drawing = R"~(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!-- Created with a vector editor -->
<svg xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns="http://www.w3.org/2000/svg"
     xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
     xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
     width="400" height="300" id="svg2" version="1.1" inkscape:version="0.48">
  <defs id="defs4"><linearGradient id="grad"><stop offset="0"/></linearGradient>
    <rect id="hidden" x="0" y="0" width="5" height="5"/></defs>
  <sodipodi:namedview id="base" pagecolor="#336699" bordercolor="#666666" inkscape:zoom="0.35"/>
  <metadata id="metadata7"><rdf:RDF><cc:Work rdf:about=""><dc:format>image/svg+xml</dc:format></cc:Work></rdf:RDF></metadata>
  <style type="text/css">rect { fill: red; }</style>
  <g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1" transform="translate(10,20)">
    <rect id="floor" x="0" y="100" width="200" height="50" korvid:onClick="hit()"
          style="fill:#ff0000;fill-opacity:1;stroke:none"/>
    <path sodipodi:type="arc" id="ball" sodipodi:cx="50" sodipodi:cy="40" sodipodi:rx="10" sodipodi:ry="5"
          d="m 60,40 a 10,5 0 1 1 -20,0 a 10,5 0 1 1 20,0 z" style="fill:#00ff00"/>
    <path id="wedge" d="M 0,0 L 30,0 L 0,30 z" style="fill:#0000ff"/>
    <path id="box" d="m 100,0 10,0 0,10 -10,0 z" style="stroke:#000000;fill:none"/>
    <text id="title" x="20" y="40" style="font-size:18px;fill:#ffffff;font-family:Sans"
          xml:space="preserve"><tspan sodipodi:role="line" id="tspan1" x="20" y="40">Hall</tspan></text>
    <circle id="unsupported" cx="1" cy="1" r="1"/>
  </g>
</svg>)~";
    NotingLoader loader(screen);
    // The floor spans x 0 to 200 and y 100 to 150. Moved by (10, 20) and doubled, it spans 20 to
    // 420 and 240 to 340, which gives centre (220, 290) and size 400 x 100. The ball takes its
    // centre and radii from the sodipodi attributes: (50, 40) becomes (120, 120), and radii 10 and
    // 5 become a size of 40 x 20. The title's baseline lands at (40 + 20) * 2 = 120, and the label
    // is placed one line height above it.
    ASSERT_TRUE(loader.loadDocument(*parse(drawing)));

    // Window 800 x 600: scale 2, then the group moves everything by (10, 20) first.
    EXPECT_EQ(describeTree(),
        (std::vector<std::string>{
            "rect pos(220 290) size(400 100) rot(0) colour(ff0000ff)",
            "arc pos(120 120) size(40 20) rot(0) colour(00ff00ff)",
            "triangles pos(40 60) points(-20 -20, 40 -20, -20 40) hitbox(-20 -20 60 60) colour(0000ffff)",
            "fan pos(230 50) points(-10 -10, 10 -10, 10 10, -10 10) hitbox(-10 -10 20 20) colour(ffffffff)",
            "label \"Hall\" size(36) pos(60 " + number(120 - monoLineHeight(36)) + ") rot(0) colour(ffffffff)",
        }));
    // The leading digit is the svgtype value: wedge and box are both 2, although one prints as
    // triangles and the other as a fan. The rectangle inside defs and the circle never reach
    // addChild.
    EXPECT_EQ(
        loader.notes, (std::vector<std::string>{"0 floor onClick=hit()", "1 ball", "2 wedge", "2 box", "3 title"}));
    EXPECT_EQ(loader.screensMade, 0);
    EXPECT_EQ(colourText(CoreServices::getInstance()->getRenderer()->clearColor), "336699ff");
}

TEST_F(SvgLoaderTest, WithoutATargetTheFirstEntityMakesTheScreen)
{
    NotingLoader loader(nullptr);
    ASSERT_TRUE(loader.loadDocument(*parse(svg(R"~(<rect id="a" x="0" y="0" width="1" height="1"/>
        <rect id="b" x="0" y="0" width="1" height="1"/>)~"))));
    EXPECT_EQ(loader.screensMade, 1);
    ASSERT_NE(loader.screen(), nullptr);
    EXPECT_EQ(loader.screen()->rootEntity.getNumChildren(), 2u);
    // The fixture knows nothing of a screen made by the loader, so it has to be handed over here
    // to be deleted.
    adoptScreen(loader.screen());
}

namespace {

// Log lines written to the error stream while `run` runs.
template <typename Run>
std::vector<std::string> logLines(Run run)
{
    // GoogleTest allows one stderr capture at a time, so run must not start its own, and this
    // capture has to be ended before the next one begins.
    testing::internal::CaptureStderr();
    run();
    const std::string text = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by a newline becomes a line: "a\nb\n" gives two entries, while "a\nb" gives
    // just "a". Empty lines are kept, so they count in the tests that compare sizes.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

const char* const unitRect = R"~(<rect id="r" x="0" y="0" width="1" height="1"/>)~";

} // namespace

TEST_F(SvgLoaderTest, RootRuleScalesTheDrawingToTheWindow)
{
    struct Case {
        const char* attributes;
        int windowWidth, windowHeight;
        // A point in drawing units and where it must land in window pixels. One point cannot tell
        // an offset from a scale, so the centred drawing is tested with two.
        cpVect from, to;
        int logLines;
    };
    // By default the height sets one scale for both axes: 600 / 300 = 2, so (100, 300) lands on
    // (200, 600). With justify each axis has its own: 1600 / 800 = 2 and 900 / 600 = 1.5. With
    // center, the 200 wide drawing becomes 400 wide and leaves 400 over; half of that, 200, is
    // doubled by the scale, so x = 0 lands on 400. "Center" is not recognised and acts as the
    // default. For the height 1e-320, 600 divided by it overflows to infinity, so it counts as
    // unusable.
    for (const Case& c : std::vector<Case>{{R"~(width="400" height="300")~", 800, 600, cpv(400, 300), cpv(800, 600), 0},
             {R"~(width="100" height="300px")~", 800, 600, cpv(100, 300), cpv(200, 600), 0},
             {R"~(width="800" height="600" korvid:xrule="justify")~", 1600, 900, cpv(800, 600), cpv(1600, 900), 0},
             // Centred: the translation is applied before the scale, so it is scaled too.
             {R"~(width="200" height="300" korvid:xrule="center")~", 800, 600, cpv(0, 0), cpv(400, 0), 0},
             {R"~(width="200" height="300" korvid:xrule="center")~", 800, 600, cpv(200, 300), cpv(800, 600), 0},
             {R"~(width="200" height="300" korvid:xrule="Center")~", 800, 600, cpv(200, 300), cpv(400, 600), 0},
             // Unusable sizes: scale 1 (no centring) and one log line per missing size.
             {R"~(width="400" height="0")~", 800, 600, cpv(7, 9), cpv(7, 9), 1},
             {R"~(width="400")~", 800, 600, cpv(7, 9), cpv(7, 9), 1},
             {R"~(width="400" height="-300")~", 800, 600, cpv(7, 9), cpv(7, 9), 1},
             {R"~(width="400" height="auto")~", 800, 600, cpv(7, 9), cpv(7, 9), 1},
             {R"~(height="300" korvid:xrule="justify")~", 800, 600, cpv(7, 9), cpv(7, 18), 1},
             {R"~(korvid:xrule="justify")~", 800, 600, cpv(7, 9), cpv(7, 9), 2},
             {R"~(height="300" korvid:xrule="center")~", 800, 600, cpv(7, 9), cpv(14, 18), 1},
             {R"~(korvid:xrule="center")~", 800, 600, cpv(7, 9), cpv(7, 9), 2},
             {R"~(width="400" height="1e-320")~", 800, 600, cpv(7, 9), cpv(7, 9), 1}}) {
        SCOPED_TRACE(c.attributes);
        surface_width = c.windowWidth;
        surface_height = c.windowHeight;
        NotingLoader loader(screen);
        const auto lines = logLines([&] { EXPECT_TRUE(loader.loadDocument(*parse(svg(unitRect, c.attributes)))); });
        EXPECT_EQ(lines.size(), static_cast<size_t>(c.logLines));
        ASSERT_EQ(loader.notes.size(), 1u);
        // unitRect has no transform of its own, so the transform noted for it is exactly the one
        // the root rule produced.
        const cpVect mapped = loader.lastTransform.apply(c.from);
        EXPECT_NEAR(mapped.x, c.to.x, 1e-9);
        EXPECT_NEAR(mapped.y, c.to.y, 1e-9);
    }
}

// Each says why in one line, naming the element by its id or its line.
TEST_F(SvgLoaderTest, ElementsLackingARequiredNumberMakeNothing)
{
    struct Case {
        const char* body;
        const char* line;
    };
    // The root has usable sizes and logs nothing itself, so the whole output must equal the one
    // expected line. The last path lacks a radius, falls back to its path data and fails there,
    // because "M 0 0" yields a single point.
    for (const Case& c :
        std::vector<Case>{
            {R"~(<rect id="r" x="0" y="0" width="10"/>)~", "SVG rect \"r\" skipped: height is missing or not a number"},
            {R"~(<rect x="0" y="0" width="10" height="high"/>)~",
                "SVG rect (line 1) skipped: height is missing or not a number"},
            {R"~(<rect y="0" width="10" height="10"/>)~", "SVG rect (line 1) skipped: x is missing or not a number"},
            {R"~(<rect id="w" x="left" y="0" width="10" height="10"/>)~",
                "SVG rect \"w\" skipped: x is missing or not a number"},
            {R"~(<rect id="n" x="0" y="0" width="-10" height="10"/>)~",
                "SVG rect \"n\" skipped: its width is negative"},
            {R"~(<rect id="n" x="0" y="0" width="10" height="-1"/>)~",
                "SVG rect \"n\" skipped: its height is negative"},
            {R"~(<text x="5">no y</text>)~", "SVG text (line 1) skipped: y is missing or not a number"},
            {R"~(<path/>)~", "SVG path (line 1) skipped: fewer than 3 points"},
            {R"~(<path id="a" sodipodi:type="arc" sodipodi:cx="1" sodipodi:cy="1"
                                 sodipodi:rx="1" d="M 0 0"/>)~",
                "SVG path \"a\" skipped: fewer than 3 points"},
        }) {
        SCOPED_TRACE(c.body);
        NotingLoader loader(screen);
        const auto lines =
            logLines([&] { EXPECT_TRUE(loader.loadDocument(*parse(svg(c.body, R"~(width="800" height="600")~")))); });
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        EXPECT_TRUE(loader.notes.empty());
    }
    // All cases load into the same screen, so one look at the end covers them all.
    EXPECT_TRUE(describeTree().empty());
}

TEST_F(SvgLoaderTest, ArcLackingARadiusIsLoadedAsItsPathData)
{
    NotingLoader loader(screen);
    loader.loadDocument(*parse(svg(R"~(<path id="a" sodipodi:type="arc" sodipodi:cx="1" sodipodi:cy="1"
        sodipodi:rx="1" d="M 0 0 L 10 0 L 10 10"/>)~")));
    // Kind 2 instead of 1 shows the fallback: without sodipodi:ry the element is no longer an arc,
    // and its three path points make a polygon.
    EXPECT_EQ(loader.notes, std::vector<std::string>{"2 a"});
}

TEST_F(SvgLoaderTest, FillPairsOfTheStyleColourTheEntity)
{
    struct Case {
        const char* style;
        const char* colour;
    };
    // The last fill with a readable colour wins. A later "none" does not undo it, so
    // "fill:#ff0000;fill:none" stays red, and without any colour the entity is white. fill-opacity
    // is not taken for fill and leaves alpha at ff.
    for (const Case& c :
        std::vector<Case>{{"fill:#ffffff", "ffffffff"}, {"fill:#123456", "123456ff"}, {"fill:none", "ffffffff"},
            {"fill:#ff0000;stroke:#00ff00;fill:#0000ff", "0000ffff"}, {"fill:#ff0000;fill:none", "ff0000ff"},
            {"fill-opacity:0.5;stroke:#00ff00", "ffffffff"}, {"fill", "ffffffff"}, {";;:", "ffffffff"}}) {
        SCOPED_TRACE(c.style);
        // A fresh screen for each style makes child 0 the entity of this case. It is adopted at
        // once, so it is still deleted if the assertion below leaves the test early.
        Screen* target = new Screen();
        adoptScreen(target);
        svgloader loader(target);
        loader.loadDocument(
            *parse(svg(std::string(R"~(<rect x="0" y="0" width="1" height="1" style=")~") + c.style + R"~("/>)~")));
        ASSERT_EQ(target->rootEntity.getNumChildren(), 1u);
        EXPECT_EQ(colourText(target->rootEntity.getChildAtIndex(0)->color), c.colour);
    }
}

TEST_F(SvgLoaderTest, TextSizeFollowsTheStyleAndTheTransformScale)
{
    svgloader loader(screen);
    // A doubles 18 to 36. B has no style and comes out at 48, so the size defaults to 24. C takes
    // the last font-size, 12, with or without a unit. For D the matrix maps (10, 50) to (100 - 50,
    // 10) = (50, 10), doubled to (100, 20); the quarter turn does not change the size, and the
    // line height is still subtracted from y.
    loader.loadDocument(*parse(svg(R"~(<text x="0" y="50" style="font-size:18px">A</text>
        <text x="0" y="50">B</text>
        <text x="0" y="50" style="font-size:10px;font-size:12">C</text>
        <text x="10" y="50" transform="matrix(0 1 -1 0 100 0)">D</text>)~")));
    EXPECT_EQ(describeTree(),
        (std::vector<std::string>{
            "label \"A\" size(36) pos(0 " + number(100 - monoLineHeight(36)) + ") rot(0) colour(ffffffff)",
            "label \"B\" size(48) pos(0 " + number(100 - monoLineHeight(48)) + ") rot(0) colour(ffffffff)",
            "label \"C\" size(24) pos(0 " + number(100 - monoLineHeight(24)) + ") rot(0) colour(ffffffff)",
            "label \"D\" size(48) pos(100 " + number(20 - monoLineHeight(48)) + ") rot(90) colour(ffffffff)",
        }));
}

TEST_F(SvgLoaderTest, RectangleTurnsWithItsTransform)
{
    svgloader loader(screen);
    // The centre (10, 5) maps to (50 - 5, 10) = (45, 10) and doubles to (90, 20). The size stays
    // that of the unturned rectangle, 40 x 20, with the turn given separately as 90 degrees.
    loader.loadDocument(
        *parse(svg(R"~(<rect x="0" y="0" width="20" height="10" transform="matrix(0 1 -1 0 50 0)"/>)~")));
    EXPECT_EQ(describeTree(), std::vector<std::string>{"rect pos(90 20) size(40 20) rot(90) colour(ffffffff)"});
}

TEST_F(SvgLoaderTest, PathsNeedThreePoints)
{
    svgloader loader(screen);
    const auto lines = logLines([&] {
        // Only the last two paths become entities. The points of "commas" double to (0, 0), (20,
        // 0) and (20, 20), whose centroid is (13.3333, 6.66667); the printed points are relative
        // to it.
        loader.loadDocument(*parse(svg(R"~(<path id="line" d="M 0 0 L 10 10"/>
            <path id="joined" d="M0 0L10 0L10 10"/>
            <path id="commas" d="M 0,0 L 10,0 L 10,10"/>
            <path id="quad" d="M 0 0 L 10 0 L 10 10 L 0 10 z"/>)~")));
    });
    EXPECT_EQ(describeTree(),
        (std::vector<std::string>{
            "triangles pos(13.3333 6.66667) points(-13.3333 -6.66667, 6.66667 -6.66667, 6.66667 13.3333) "
            "hitbox(-13.3333 -6.66667 20 20) colour(ffffffff)",
            "fan pos(10 10) points(-10 -10, 10 -10, 10 10, -10 10) hitbox(-10 -10 20 20) colour(ffffffff)",
        }));
    // The line: too few points; the joined data: no command, then too few points.
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(SvgLoaderTest, AbsurdNumbersSkipTheElementWithALogLine)
{
    // Some values are not finite to begin with, some are finite but far too large, and
    // scale(1e308) overflows only once the root scale of 2 is applied. The font sizes fail for
    // being too big, too small or negative. The screen is shared, so an entity let in by one case
    // would fail the later ones too.
    for (const char* body : {R"~(<rect x="0" y="0" width="1e300" height="1"/>)~",
             R"~(<rect x="0" y="0" width="1" height="1" transform="scale(1e308)"/>)~",
             R"~(<rect x="nan" y="0" width="1" height="1"/>)~",
             R"~(<rect x="0" y="0" width="1" height="1" transform="matrix(inf 0 0 1 0 0)"/>)~",
             R"~(<path sodipodi:type="arc" sodipodi:cx="1" sodipodi:cy="1" sodipodi:rx="1e200"
                                 sodipodi:ry="1"/>)~",
             R"~(<path d="M 0 0 L 1e300 0 L 1 1"/>)~", R"~(<path d="M 0 0 l 1e307 0 1e307 0 1e307 0 L 1 1"/>)~",
             R"~(<path d="M 0 0 L nan 0 L 1 1"/>)~", R"~(<text x="0" y="0" style="font-size:1e9">huge</text>)~",
             R"~(<text x="0" y="0" style="font-size:0.1">tiny</text>)~",
             R"~(<text x="0" y="0" style="font-size:-12">negative</text>)~", R"~(<text x="1e300" y="0">far</text>)~"}) {
        SCOPED_TRACE(body);
        svgloader loader(screen);
        const auto lines = logLines([&] { EXPECT_TRUE(loader.loadDocument(*parse(svg(body)))); });
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_TRUE(describeTree().empty());
    }
}

TEST_F(SvgLoaderTest, UnknownElementsAreReportedOnceAndTheirChildrenSkipped)
{
    svgloader loader(screen);
    const auto lines = logLines([&] {
        // Two circles give one line, and the rectangle inside the first is not loaded. Metadata,
        // defs, title, desc, the editor's prefixed elements, comments and loose text are passed
        // over silently.
        loader.loadDocument(*parse(svg(R"~(<circle cx="1" cy="1" r="1"><rect x="0" y="0" width="1" height="1"/></circle>
            <circle cx="2" cy="2" r="1"/><line x1="0" y1="0" x2="1" y2="1"/>
            <metadata><rect x="0" y="0" width="1" height="1"/></metadata><defs/><title>t</title><desc>d</desc>
            <inkscape:perspective id="p"/><sodipodi:guide id="g"/>
            <!-- a comment -->text between elements<rect x="0" y="0" width="1" height="1"/>)~")));
    });
    EXPECT_EQ(lines.size(), 2u);
    // The size check above does not stop the test, so at() is used: it throws on a missing line
    // where [] would read out of bounds.
    EXPECT_NE(lines.at(0).find("circle"), std::string::npos);
    EXPECT_NE(lines.at(1).find("line"), std::string::npos);
    EXPECT_EQ(describeTree().size(), 1u);
}

TEST_F(SvgLoaderTest, PageColourIsAppliedOnlyWhileSwitchedOn)
{
    const std::string drawing = svg(R"~(<sodipodi:namedview pagecolor="#204060"/>)~");
    renderer.clearColor = Color(0.0, 0.0, 0.0, 1.0);
    svgloader off(screen);
    off.applyPageColor = false;
    off.loadDocument(*parse(drawing));
    EXPECT_EQ(colourText(renderer.clearColor), "000000ff");

    svgloader on(screen);
    // Neither "none" nor a missing pagecolor touches the clear colour, so the black set above
    // remains. The same loader then takes a second document.
    on.loadDocument(*parse(svg(R"~(<sodipodi:namedview pagecolor="none"/><sodipodi:namedview/>)~")));
    EXPECT_EQ(colourText(renderer.clearColor), "000000ff");
    on.loadDocument(*parse(drawing));
    EXPECT_EQ(colourText(renderer.clearColor), "204060ff");
}

TEST_F(SvgLoaderTest, RefusedEntitiesAreDeleted)
{
    NotingLoader loader(screen);
    loader.refused = svgtype::text;
    loader.loadDocument(*parse(svg(R"~(<text x="0" y="10">gone</text><rect x="0" y="0" width="1" height="1"/>)~")));
    // Both elements are noted, the text just before its refusal; only the rectangle reaches the
    // tree.
    EXPECT_EQ(loader.notes.size(), 2u);
    EXPECT_EQ(describeTree().size(), 1u);
}

TEST_F(SvgLoaderTest, FilesWithoutATopSvgElementLoadNothing)
{
    KorvTest::TempDir folder;
    folder.write("room.svg", svg(unitRect));
    folder.write("broken.svg", "<svg width=\"1\"><rect");
    folder.write("page.svg", "<html><svg width=\"1\" height=\"1\">" + std::string(unitRect) + "</svg></html>");
    folder.write("empty.svg", "");
    for (const char* name : {"broken.svg", "page.svg", "empty.svg", "missing.svg"}) {
        SCOPED_TRACE(name);
        // With no target, any entity that got through would need a screen, so a count of 0 shows
        // that nothing was built.
        NotingLoader loader(nullptr);
        EXPECT_FALSE(loader.load(folder.file(name)));
        EXPECT_EQ(loader.screensMade, 0);
    }
    // The intact file from the same folder must load, which shows that the failures above come
    // from the contents and not from the path.
    NotingLoader loader(screen);
    EXPECT_TRUE(loader.load(folder.file("room.svg")));
    EXPECT_EQ(loader.notes.size(), 1u);
}

TEST_F(SvgLoaderTest, CorruptDrawingsLoadWhatParsesWithoutFault)
{
    const std::string drawing = svg(R"~(<g transform="translate(5,5) scale(2)"><rect x="0" y="0" width="10" height="10"
        style="fill:#ff0000"/><path d="M 0 0 L 10 0 C 1 1 2 2 10 10 z" style="fill:#00ff00"/>
        <path sodipodi:type="arc" sodipodi:cx="5" sodipodi:cy="5" sodipodi:rx="3" sodipodi:ry="3"/>
        <text x="1" y="20" style="font-size:12px">Hi<tspan>!</tspan></text></g>
        <sodipodi:namedview pagecolor="#102030"/>)~",
        R"~(width="400" height="300" korvid:xrule="center")~");
    KorvTest::forEachCorruption(drawing, 300, [&](const KorvTest::Bytes& bytes) {
        TiXmlDocument document;
        // The parse result is ignored on purpose: TinyXML may keep the nodes it read before an
        // error, and the loader has to cope with such a partial tree. A zero byte among the
        // corrupted ones ends the text there.
        document.Parse(bytes.c_str());
        Screen* target = new Screen();
        // Without this, deleting the target would not delete the entities loaded into it, and each
        // round would leave some behind.
        target->rootEntity.ownsChildren = true;
        svgloader loader(target);
        testing::internal::CaptureStderr();
        loader.loadDocument(document);
        testing::internal::GetCapturedStderr();
        // The target goes before the loader, which is still in scope, so the loader's destructor
        // must not touch the screen.
        delete target;
    });
}
