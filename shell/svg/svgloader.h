#pragma once

#include "KorvString.h"
#include "svgtransform.h"

#include <set>
#include <string>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace Korvid {
class Screen;
class ScreenEntity;
} // namespace Korvid

// What an SVG element became, as handed to svgloader::addChild.
enum class svgtype {
    rect = 0, // a rectangle ScreenShape
    arc = 1, // an ellipse ScreenShape
    path = 2, // a filled ScreenMesh
    text = 3, // a ScreenLabel
};

// Turns a drawing in the SVG subset (rect, arc, path, text, groups with their
// transforms) into screen entities on one screen, scaled to the window. Made for one
// load; the room loaders override the virtual steps.
class svgloader {
public:
    // `target` receives the entities; when null, createScreen makes one at the first
    // entity. The loader never deletes the screen.
    explicit svgloader(Korvid::Screen* target = nullptr);
    virtual ~svgloader() = default;
    svgloader(const svgloader&) = delete;
    svgloader& operator=(const svgloader&) = delete;

    virtual Korvid::Screen* createScreen();
    // Adds the entity to screen(); true when it was kept.
    virtual bool addChild(
        Korvid::ScreenEntity* entity, TiXmlElement* element, svgtype kind, const svgtransform& transform);
    // Loads every child node of the element, in document order.
    virtual void loadGroup(TiXmlElement* element, const svgtransform& transform);
    // Loads one node under the enclosing transform; false when it is no element.
    virtual bool loadXml(TiXmlNode* node, const svgtransform& parent);
    virtual void loadRootXml(TiXmlElement* svgElement, const svgtransform& root);
    // Loads a whole file read through the file layer; false when it does not parse or
    // has no svg element at the top, with the reason in `problem`. Elements it skips are
    // reported with the reason.
    virtual bool load(const Korvid::String& path);
    // The same for a document already parsed.
    bool loadDocument(TiXmlDocument& document);

    // The target screen, made by createScreen first when there is none.
    Korvid::Screen* screen();

    // A sodipodi:namedview's pagecolor becomes the renderer's clear colour.
    bool applyPageColor = true;
    // The drawing's path, as its reader names it, in the lines the loader reports; load sets
    // it when it is empty.
    std::string drawing;
    // Why the last load made nothing, for a message ("no svg element at the top", "cannot be
    // read", the parser's error or the file layer's refusal); empty after a load that worked.
    std::string problem;

protected:
    // Writes one line about the drawing (an element it skips, and why) to the error stream.
    virtual void report(const std::string& line);
    // The line after the drawing's path, when there is one.
    std::string named(const std::string& line) const;
    // Reports a line about the element, after its name ("SVG rect \"bell\": ...").
    void reportElement(const TiXmlElement* element, const std::string& line);

    Korvid::Screen* targetScreen;

private:
    void readPageColor(const TiXmlElement* element);
    void reportUnknown(const char* name);

    // Element names already reported as unknown, so each is logged once.
    std::set<std::string> reportedNames;
};
