/*
 * Sets up a screen for SVG loading tests and turns what was loaded into lines of text that a test
 * can compare. The constructor fixes the window size, registers the font and makes the first
 * screen; the destructor deletes the adopted screens and restores the size. For the comparison,
 * describeTree passes each child of the root to describe, which formats numbers and colours
 * through number and colourText. monoLineHeight asks FreeType directly, giving tests a line height
 * that does not come from the engine.
 */
#include "SvgLoaderFixture.h"

#include "dos.h"

#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvLabel.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvScreen.h"
#include "KorvScreenLabel.h"
#include "KorvScreenMesh.h"
#include "KorvScreenShape.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>

using namespace Korvid;

namespace KorvTest {

namespace {

const char* const monoFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The font manager may already hold the font from an earlier fixture, so it is looked up by name
// first to avoid a second entry.
void registerMonoFont()
{
    FontManager* fonts = CoreServices::getInstance()->getFontManager();
    for (unsigned int i = 0; i < fonts->getNumFonts(); ++i) {
        if (fonts->getFontEntryByIndex(i)->fontName == String("mono"))
            return;
    }
    fonts->registerFont("mono", monoFontPath);
}

// Lists polygon 0 alone, as "x y" pairs joined by commas, for example "0 0, 10 0, 10 5".
std::string meshPoints(ScreenMesh* mesh)
{
    std::string text;
    Polygon* polygon = mesh->getMesh()->getPolygon(0);
    for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
        const Vertex* vertex = polygon->getVertex(i);
        text += (i ? ", " : "") + SvgLoaderTest::number(vertex->x) + " " + SvgLoaderTest::number(vertex->y);
    }
    return text;
}

} // namespace

// The window size is a pair of globals shared with other tests, so the old values are kept for the
// destructor.
SvgLoaderTest::SvgLoaderTest()
    : savedWidth(surface_width)
    , savedHeight(surface_height)
{
    surface_width = windowWidth;
    surface_height = windowHeight;
    registerMonoFont();
    screen = new Screen();
    adoptScreen(screen);
}

SvgLoaderTest::~SvgLoaderTest()
{
    for (Screen* made : screens)
        delete made;
    surface_width = savedWidth;
    surface_height = savedHeight;
}

// Takes ownership of the screen: the destructor deletes it, and ownsChildren makes its entities go
// with it. A test must not delete an adopted screen itself, nor adopt one twice.
void SvgLoaderTest::adoptScreen(Screen* made)
{
    made->rootEntity.ownsChildren = true;
    screens.push_back(made);
}

std::string SvgLoaderTest::svg(const std::string& body, const std::string& attributes)
{
    return "<svg " + attributes + ">" + body + "</svg>";
}

// A parse error fails the test but does not stop it, and the document is returned all the same.
std::unique_ptr<TiXmlDocument> SvgLoaderTest::parse(const std::string& text)
{
    auto document = std::make_unique<TiXmlDocument>();
    document->Parse(text.c_str());
    EXPECT_FALSE(document->Error()) << document->ErrorDesc();
    return document;
}

std::vector<std::string> SvgLoaderTest::describeTree() const
{
    std::vector<std::string> lines;
    // Direct children only, in child order. The static_cast requires that each of them is a
    // ScreenEntity.
    for (unsigned int i = 0; i < screen->rootEntity.getNumChildren(); ++i)
        lines.push_back(describe(static_cast<ScreenEntity*>(screen->rootEntity.getChildAtIndex(i))));
    return lines;
}

// The first cast that fits decides the form, so the order of the checks matters for a type that
// would pass more than one. A rectangle reads like "rect pos(10 20) size(30 40) rot(0)
// colour(ff0000ff)". Mesh lines carry a hitbox but no rotation.
std::string SvgLoaderTest::describe(ScreenEntity* entity)
{
    const Vector3 position = entity->getPosition();
    const std::string place = " pos(" + number(position.x) + " " + number(position.y) + ")";
    const std::string rotation = " rot(" + number(entity->getRotation()) + ")";
    const std::string colour = " colour(" + colourText(entity->color) + ")";
    if (auto* label = dynamic_cast<ScreenLabel*>(entity)) {
        return "label \"" + label->getText().getSTLString() + "\" size(" + std::to_string(label->getLabel()->getSize())
            + ")" + place + rotation + colour;
    }
    if (auto* shape = dynamic_cast<ScreenShape*>(entity)) {
        return std::string(shape->getShapeType() == SHAPE_RECT ? "rect" : "arc") + place + " size("
            + number(shape->getWidth()) + " " + number(shape->getHeight()) + ")" + rotation + colour;
    }
    if (auto* mesh = dynamic_cast<ScreenMesh*>(entity)) {
        const Rectangle box = mesh->getHitbox();
        return std::string(mesh->getMesh()->getMeshType() == MESH_TRIANGLES ? "triangles" : "fan") + place + " points("
            + meshPoints(mesh) + ") hitbox(" + number(box.x) + " " + number(box.y) + " " + number(box.w) + " "
            + number(box.h) + ")" + colour;
    }
    return "entity" + place;
}

std::string SvgLoaderTest::number(double value)
{
    char text[32];
    // Values closer to zero than 1e-9 print as 0, so rounding noise such as -1e-12 does not show
    // up in expected lines. Six significant digits turn 12.3456789 into "12.3457".
    std::snprintf(text, sizeof text, "%.6g", std::fabs(value) < 1e-9 ? 0.0 : value);
    return text;
}

std::string SvgLoaderTest::colourText(const Color& color)
{
    char text[16];
    // Rounding, not truncation, brings a channel stored as 136 / 255.0 back to 136, which prints
    // as 88. Eight digits and the terminator fit the buffer for channels from 0 to 1.
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", static_cast<int>(std::lround(color.r * 255)),
        static_cast<int>(std::lround(color.g * 255)), static_cast<int>(std::lround(color.b * 255)),
        static_cast<int>(std::lround(color.a * 255)));
    return text;
}

// Returns the font's line height in whole pixels, or -1 when FreeType cannot start, open the font
// or set the size.
double SvgLoaderTest::monoLineHeight(double size)
{
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0)
        return -1;
    double height = -1;
    if (FT_New_Face(library, monoFontPath, 0, &face) == 0) {
        // FreeType takes sizes in 64ths of a point, so 18 becomes 1152. At 72 dots per inch a
        // point is one pixel. The height comes back in 64ths as well and is divided as an integer.
        const FT_F26Dot6 fixed = static_cast<FT_F26Dot6>(size * 64);
        if (FT_Set_Char_Size(face, fixed, fixed, 72, 72) == 0)
            height = static_cast<double>(face->size->metrics.height / 64);
        FT_Done_Face(face);
    }
    // The face has to be released before the library that made it.
    FT_Done_FreeType(library);
    return height;
}

} // namespace KorvTest
