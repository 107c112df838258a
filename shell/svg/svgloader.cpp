/*
 * Turns a parsed SVG drawing into screen entities placed in window coordinates. load parses the
 * file and passes it to loadDocument, which works out the scale from drawing to window and starts
 * a recursive walk at the svg element. loadXml joins each element's transform to that of its
 * parent, then either descends into a group or calls the maker for that kind of shape. Makers are
 * free functions that cannot report, so they collect notes which loadXml reports after them. A
 * finished entity gets its fill and goes through the virtual addChild, where derived loaders join
 * in.
 */
#include "svgloader.h"

#include "dos.h"
#include "svgcommand.h"
#include "svgpath.h"
#include "svgvalues.h"

#include "KorvCoreServices.h"
#include "KorvFont.h"
#include "KorvFontManager.h"
#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvRenderer.h"
#include "KorvScreen.h"
#include "KorvScreenLabel.h"
#include "KorvScreenMesh.h"
#include "KorvScreenShape.h"
#include "OSBasics.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

using namespace Korvid;

namespace {

constexpr double radiansToDegrees = 180 / M_PI;
// Screen coordinates and sizes beyond this are taken for damaged numbers.
constexpr double coordinateLimit = 1e6;
// Font sizes, in pixels after scaling, that a label is made for.
constexpr double smallestFontSize = 1;
constexpr double largestFontSize = 1024;
constexpr double defaultFontSize = 24;
const char* const fontName = "mono";

// Elements an editor writes beside the drawing; skipped without a word.
const char* const quietElements[] = {"metadata", "defs", "style", "title", "desc", "symbol", "marker", "clipPath",
    "mask", "pattern", "linearGradient", "radialGradient", "filter"};

// Lines about the drawing and its elements, in order, for the loader to report.
using svgnotes = std::vector<std::string>;

// NaN and infinities are refused as well as large values; exactly 1e6 still passes. Makers call
// this before they create anything, so an early return has nothing to free.
bool inRange(std::initializer_list<double> values)
{
    for (double value : values) {
        if (!std::isfinite(value) || std::fabs(value) > coordinateLimit)
            return false;
    }
    return true;
}

// "SVG rect \"bell\"", or "SVG rect (line 4)" for an element without an id.
std::string elementName(const TiXmlElement* element)
{
    const std::string name = std::string("SVG ") + element->Value();
    if (const char* id = element->Attribute("id"))
        return name + " \"" + id + "\"";
    return name + " (line " + std::to_string(element->Row()) + ")";
}

void noteSkipped(const TiXmlElement* element, const std::string& reason, svgnotes& notes)
{
    notes.push_back(elementName(element) + " skipped: " + reason);
}

void noteOutOfRange(const TiXmlElement* element, svgnotes& notes)
{
    noteSkipped(element, "a number is out of range", notes);
}

// Reads the numbers the element needs; false, with a note naming the first that is missing
// or no number, when one is.
bool readNumbers(
    const TiXmlElement* element, std::initializer_list<std::pair<const char*, double*>> numbers, svgnotes& notes)
{
    for (const auto& [name, value] : numbers) {
        // Stops at the first failure, so an element gets one note. Numbers later in the list are
        // then unset, and the caller must not use them.
        if (!numberAttribute(element, name, value)) {
            noteSkipped(element, std::string(name) + " is missing or not a number", notes);
            return false;
        }
    }
    return true;
}

bool isQuiet(const char* name)
{
    // A colon marks an element from an editor's own namespace. loadXml handles sodipodi:namedview
    // before it gets this far.
    if (std::strchr(name, ':'))
        return true;
    for (const char* quiet : quietElements) {
        if (std::strcmp(name, quiet) == 0)
            return true;
    }
    return false;
}

// The values that follow `key` in the tokens of a style attribute, in order.
std::vector<String> styleValues(const TiXmlElement* element, const char* key)
{
    // Tokenizing drops ':', ';' and '#', so "fill:#ff0000;font-size:12px" becomes fill, ff0000,
    // font-size, 12px, and a value is simply the token after its key. '-' belongs to a token, so
    // "fill-opacity" stays whole and is not mistaken for "fill".
    const std::vector<String> tokens = tokenize(textAttribute(element, "style"));
    std::vector<String> values;
    // Written as i + 1 < size so that an empty list does not wrap below zero and a key at the very
    // end is passed over.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] == key)
            values.push_back(tokens[i + 1]);
    }
    return values;
}

void applyFill(ScreenEntity* entity, const TiXmlElement* element)
{
    // With several fills the last one that colorFrom accepts wins; one it rejects changes nothing.
    for (const String& value : styleValues(element, "fill")) {
        bool ok = false;
        const Color color = colorFrom(value, &ok);
        if (ok)
            entity->setColor(color);
    }
}

double fontSize(const TiXmlElement* element)
{
    double size = defaultFontSize;
    // The unit is ignored, so "12px" reads as 12; without any font-size the default of 24 stands.
    for (const String& value : styleValues(element, "font-size"))
        leadingNumber(value.c_str(), &size);
    return size;
}

// The line height of the label font at `size` pixels, or 0 without a usable font.
double lineHeight(double size)
{
    Font* font = CoreServices::getInstance()->getFontManager()->getFontByName(fontName);
    if (!font || !font->isValid() || !font->getFace())
        return 0;
    FT_Face face = font->getFace();
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is one pixel: 24 pixels are
    // passed as 1536. The face keeps this size after the call.
    const FT_F26Dot6 fixedSize = static_cast<int>(size * 64);
    if (FT_Set_Char_Size(face, fixedSize, fixedSize, 72, 72) != 0)
        return 0;
    // The metric is in 64ths of a pixel too, and the integer division drops the fraction: 1830
    // gives 28.
    return static_cast<double>(face->size->metrics.height / 64);
}

// The window's extent over the drawing's, or 1 with a note when the drawing's extent
// gives no finite positive factor.
double fitFactor(double factor, const char* dimension, svgnotes& notes)
{
    // A drawing extent of 0 makes the caller's division infinite and a negative one makes the
    // factor negative; both end at scale 1.
    if (std::isfinite(factor) && factor > 0)
        return factor;
    notes.push_back(std::string("SVG drawing has no usable ") + dimension + "; drawn at scale 1");
    return 1;
}

svgtransform rootTransform(const String& rule, double width, double height, svgnotes& notes)
{
    const double windowWidth = surface_width;
    const double windowHeight = surface_height;
    // "justify" stretches each axis on its own, while the other rules fit the height and use that
    // factor for both axes. For a 400 x 360 drawing in a 1280 x 720 window, "justify" scales by
    // 3.2 and 2, the others by 2.
    if (rule == "justify")
        return svgtransform::scalexy(
            fitFactor(windowWidth / width, "width", notes), fitFactor(windowHeight / height, "height", notes));
    const double f = fitFactor((1 / height) * windowHeight, "height", notes);
    if (rule != "center")
        return svgtransform::scale(f);
    // The margin is in window pixels: 1280 - 400 * 2 = 480, so the drawing moves right by 240. It
    // is negative for a drawing wider than the window, which then overhangs equally on both sides.
    double margin = windowWidth - width * f;
    // Written as !(width > 0) so that NaN is caught along with zero and negative widths.
    if (!(width > 0) || !std::isfinite(margin)) {
        notes.push_back("SVG drawing has no usable width; not centred");
        margin = 0;
    }
    return svgtransform::translate(cpv(margin / 2, 0)) + svgtransform::scale(f);
}

// Each maker returns the entity made, or null, with a note, when the element makes nothing.
ScreenEntity* makeRect(const TiXmlElement* element, const svgtransform& t, svgnotes& notes)
{
    double x, y, width, height;
    if (!readNumbers(element, {{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}}, notes))
        return nullptr;
    if (width < 0 || height < 0) {
        noteSkipped(element, std::string("its ") + (width < 0 ? "width" : "height") + " is negative", notes);
        return nullptr;
    }
    // SVG gives a rect's corner but the shape is placed by its centre, so the centre is what gets
    // transformed: x 10 with width 40 gives 30. Size and rotation are applied to the shape
    // separately.
    const cpVect centre = t.apply(cpv(x + width / 2, y + height / 2));
    const double scale = t.raw_scale();
    const double angle = t.raw_angle() * radiansToDegrees;
    if (!inRange({centre.x, centre.y, width * scale, height * scale, angle})) {
        noteOutOfRange(element, notes);
        return nullptr;
    }
    ScreenShape* shape = new ScreenShape(SHAPE_RECT, width * scale, height * scale, 0, 0);
    shape->setPosition(centre.x, centre.y, 0);
    shape->setRotation(angle);
    return shape;
}

// A path that an editor marked as an ellipse, with its centre and radii.
struct svgarc {
    double cx, cy, rx, ry;
};

bool readArc(const TiXmlElement* element, svgarc* arc)
{
    // All five attributes must be there; if one is missing the element is loaded as an ordinary
    // path from its "d" data, and `arc` may be only partly filled.
    return textAttribute(element, "sodipodi:type") == "arc" && numberAttribute(element, "sodipodi:cx", &arc->cx)
        && numberAttribute(element, "sodipodi:cy", &arc->cy) && numberAttribute(element, "sodipodi:rx", &arc->rx)
        && numberAttribute(element, "sodipodi:ry", &arc->ry);
}

ScreenEntity* makeArc(const TiXmlElement* element, const svgarc& arc, const svgtransform& t, svgnotes& notes)
{
    const cpVect centre = t.apply(cpv(arc.cx, arc.cy));
    // The shape takes full extents, so radii are doubled: rx 5 at scale 2 gives a width of 20.
    const double width = 2 * arc.rx * t.raw_scale();
    const double height = 2 * arc.ry * t.raw_scale();
    if (!inRange({centre.x, centre.y, width, height})) {
        noteOutOfRange(element, notes);
        return nullptr;
    }
    ScreenShape* shape = new ScreenShape(SHAPE_CIRCLE, width, height, 0, 0);
    shape->setPosition(centre.x, centre.y, 0);
    return shape;
}

ScreenEntity* makePath(const TiXmlElement* element, const svgtransform& t, svgnotes& notes)
{
    const svgpathpoints data = readPathData(textAttribute(element, "d"));
    // Only a note: the points that could be read are still drawn if there are enough of them.
    if (data.malformed)
        notes.push_back(elementName(element) + ": words that are no path command were ignored");
    // Fewer than 3 points enclose no area to fill.
    if (data.points.size() < 3) {
        noteSkipped(element, "fewer than 3 points", notes);
        return nullptr;
    }
    const svgoutline outline = outlineFrom(data.points, t);
    for (const cpVect& point : outline.points) {
        if (!inRange({point.x, point.y})) {
            noteOutOfRange(element, notes);
            return nullptr;
        }
    }
    if (!inRange({outline.centroid.x, outline.centroid.y})) {
        noteOutOfRange(element, notes);
        return nullptr;
    }
    // Three points are a single triangle; more are drawn as a fan around the first point.
    ScreenMesh* mesh = new ScreenMesh(outline.points.size() == 3 ? MESH_TRIANGLES : MESH_TRIANGLE_FAN);
    Polygon* polygon = new Polygon();
    for (const cpVect& point : outline.points)
        polygon->addVertex(point.x, point.y, 0);
    mesh->getMesh()->addPolygon(polygon);
    // The polygon has to be in the mesh before the hit box is updated from it.
    mesh->updateHitBox();
    mesh->setPosition(outline.centroid.x, outline.centroid.y, 0);
    return mesh;
}

ScreenEntity* makeText(const TiXmlElement* element, const svgtransform& t, svgnotes& notes)
{
    double x, y;
    if (!readNumbers(element, {{"x", &x}, {"y", &y}}, notes))
        return nullptr;
    // The limits apply to the size on screen: a 24 pixel font in a group scaled by 2 is checked as
    // 48.
    const double size = fontSize(element) * t.raw_scale();
    cpVect position = t.apply(cpv(x, y));
    const double angle = t.raw_angle() * radiansToDegrees;
    // The size test is a negated range so that NaN is refused too.
    if (!inRange({position.x, position.y, angle}) || !(size >= smallestFontSize && size <= largestFontSize)) {
        noteOutOfRange(element, notes);
        return nullptr;
    }
    // SVG places text by its baseline, so the label is moved up by one line: y 100 with a line
    // height of 28 gives 72. Without a usable font the height is 0 and y stays.
    position.y -= lineHeight(size);
    ScreenLabel* label = new ScreenLabel(extract_text(element), static_cast<int>(size), fontName, 0, false);
    label->setPositionMode(0);
    label->setPosition(position.x, position.y, 0);
    label->setRotation(angle);
    return label;
}

} // namespace

svgloader::svgloader(Screen* target)
    : targetScreen(target)
{
}

Screen* svgloader::createScreen()
{
    return new Screen();
}

bool svgloader::addChild(ScreenEntity* entity, TiXmlElement*, svgtype, const svgtransform&)
{
    screen()->addChild(entity);
    return true;
}

void svgloader::loadGroup(TiXmlElement* element, const svgtransform& transform)
{
    // The group's transform reaches each child unchanged; loadXml adds the child's own, and nested
    // groups come back here through it.
    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
        loadXml(child, transform);
}

bool svgloader::loadXml(TiXmlNode* node, const svgtransform& parent)
{
    TiXmlElement* element = node->ToElement();
    if (!element)
        return false;
    // Combined once here, so the makers and addChild get the full transform from element to
    // window.
    const svgtransform t(svgtransform::parse(textAttribute(element, "transform")), parent);
    const String name = element->Value();

    svgtype kind = svgtype::rect;
    ScreenEntity* entity = nullptr;
    svgnotes notes;
    if (name == "g") {
        loadGroup(element, t);
    } else if (name == "sodipodi:namedview") {
        if (applyPageColor)
            readPageColor(element);
    } else if (name == "rect") {
        entity = makeRect(element, t, notes);
    } else if (name == "path") {
        // Left unset on purpose: it is read only when readArc has filled all of it.
        svgarc arc;
        const bool isArc = readArc(element, &arc);
        entity = isArc ? makeArc(element, arc, t, notes) : makePath(element, t, notes);
        kind = isArc ? svgtype::arc : svgtype::path;
    } else if (name == "text") {
        entity = makeText(element, t, notes);
        kind = svgtype::text;
    } else {
        reportUnknown(element->Value());
    }
    // Notes and an entity can come together, as for a path with stray words that is still drawn.
    for (const std::string& note : notes)
        report(note);

    if (entity) {
        // The fill is set before addChild, so an override sees the entity in its final colour and
        // may still change it.
        applyFill(entity, element);
        // A refused entity belongs to nobody else and is deleted here, so an addChild that returns
        // false must not have kept the pointer anywhere.
        if (!addChild(entity, element, kind, t))
            delete entity;
    }
    // True means only that the node was an element, even if it was skipped.
    return true;
}

void svgloader::loadRootXml(TiXmlElement* svgElement, const svgtransform& root)
{
    loadGroup(svgElement, root);
}

bool svgloader::load(const String& path)
{
    // A name set by the caller beforehand is kept for the messages, even when it differs from the
    // path.
    if (drawing.empty())
        drawing = path.getSTLString();
    XmlDocument document;
    if (!OSBasics::loadXMLDocument(document, path)) {
        problem = OSBasics::xmlErrorText(document);
        return false;
    }
    return loadDocument(document);
}

bool svgloader::loadDocument(TiXmlDocument& document)
{
    TiXmlNode* node = document.FirstChild("svg");
    TiXmlElement* svgElement = node ? node->ToElement() : nullptr;
    if (!svgElement) {
        problem = document.RootElement() ? "no svg element at the top" : "no XML element";
        return false;
    }
    problem.clear();
    // A size of 0 makes fitFactor fall back to scale 1 with a note, so the drawing still loads.
    double width = 0;
    double height = 0;
    numberAttribute(svgElement, "width", &width);
    numberAttribute(svgElement, "height", &height);
    svgnotes notes;
    const svgtransform root = rootTransform(textAttribute(svgElement, "korvid:xrule"), width, height, notes);
    for (const std::string& note : notes)
        report(note);
    // Virtual, so a derived loader can read the svg element before the walk begins.
    loadRootXml(svgElement, root);
    return true;
}

Screen* svgloader::screen()
{
    // The new screen is remembered, so later entities join the same one.
    if (!targetScreen)
        targetScreen = createScreen();
    return targetScreen;
}

void svgloader::readPageColor(const TiXmlElement* element)
{
    // Tokenizing strips the '#', so "#ffcc00" is passed on as "ffcc00". An absent or unreadable
    // colour leaves the renderer's clear colour alone.
    const std::vector<String> tokens = tokenize(textAttribute(element, "pagecolor"));
    if (tokens.empty())
        return;
    bool ok = false;
    const Color color = colorFrom(tokens[0], &ok);
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    if (ok && renderer)
        renderer->setClearColor(color);
}

std::string svgloader::named(const std::string& line) const
{
    return drawing.empty() ? line : drawing + ": " + line;
}

void svgloader::report(const std::string& line)
{
    // The line is passed as an argument, not as the format, so a '%' in a file name or id is
    // printed as it is.
    Logger::log("%s\n", named(line).c_str());
}

void svgloader::reportElement(const TiXmlElement* element, const std::string& line)
{
    // Goes through the virtual report, so an override that writes elsewhere gets these lines too.
    report(elementName(element) + ": " + line);
}

void svgloader::reportUnknown(const char* name)
{
    // insert tells whether the name was new: ten "circle" elements give one line. Quiet names are
    // tested first and never enter the set.
    if (isQuiet(name) || !reportedNames.insert(name).second)
        return;
    report(std::string("SVG element \"") + name + "\" is not drawn; skipped");
}
