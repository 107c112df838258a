#pragma once

#include "KorvColor.h"
#include "KorvHubRenderer.h"
#include "KorvRecordingRenderer.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvid {
class Screen;
class ScreenEntity;
} // namespace Korvid

namespace KorvTest {

// The SVG loader's surroundings: an 800 x 600 window, a recording renderer in the
// hub, a "mono" font, and a screen that owns what is loaded into it.
class SvgLoaderTest : public ::testing::Test {
public:
    // A number as the descriptions print it (six significant digits).
    static std::string number(double value);
    static std::string colourText(const Korvid::Color& color);

protected:
    static constexpr int windowWidth = 800;
    static constexpr int windowHeight = 600;

    SvgLoaderTest();
    ~SvgLoaderTest() override;

    // The drawing's body inside an svg element with the given attributes.
    static std::string svg(const std::string& body, const std::string& attributes = "width=\"400\" height=\"300\"");
    static std::unique_ptr<TiXmlDocument> parse(const std::string& text);

    // One line per entity of the screen, in drawing order: kind, position, size or
    // points, rotation and colour.
    std::vector<std::string> describeTree() const;
    static std::string describe(Korvid::ScreenEntity* entity);
    // The line height of the test font at a pixel size, read straight from FreeType.
    static double monoLineHeight(double size);
    // Hands a screen the loader made to the fixture, which deletes it.
    void adoptScreen(Korvid::Screen* made);

    RecordingRenderer renderer;
    HubRenderer hubRenderer{&renderer};
    Korvid::Screen* screen;

private:
    std::vector<Korvid::Screen*> screens;
    int savedWidth;
    int savedHeight;
};

} // namespace KorvTest
