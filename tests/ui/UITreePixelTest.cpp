#include "WidgetPixels.h"

#include "KorvUITree.h"
#include "KorvUITreeContainer.h"

using namespace Korvid;
using KorvTest::NearColor;
using KorvTest::WidgetPixels;

namespace {

const char* const FILE_ICON = "UIThemes/default/file_icon.png";

// The default theme draws arrows and labels dark on the frame's white fill and the
// selection highlight's light blue.
constexpr double WHITE[] = {1, 1, 1};
constexpr double HIGHLIGHT[] = {0xaa / 255.0, 0xc8 / 255.0, 0xf0 / 255.0};

// A 200 x 100 tree container at (100, 60): the root's row spans y 60 to 80, its arrow
// x 104 to 112 and y 66 to 74, and its children's rows follow 20 high each.
class TreePixels : public WidgetPixels {
protected:
    void SetUp() override
    {
        WidgetPixels::SetUp();
        container = world.make<UITreeContainer>(FILE_ICON, "root", 200, 100);
        container->setPosition(100, 60);
        root = container->getRootNode();
    }

    // The dark pixels of the box from (x0, y0) to (x1, y1), exclusive.
    int darkPixels(int x0, int y0, int x1, int y1) const
    {
        int dark = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const KorvTest::GLWindow::Pixel p = pixelAt(x, y);
                dark += p.r < 100 && p.g < 100 && p.b < 100 ? 1 : 0;
            }
        }
        return dark;
    }
    int arrowPixels() const { return darkPixels(103, 65, 113, 75); }
    // The label of the second child, in its row from y 100 to 120.
    int secondRowLabelPixels() const { return darkPixels(140, 100, 240, 120); }
    void expectPixel(int x, int y, const double* rgb, const char* what) const
    {
        EXPECT_THAT(pixelAt(x, y), NearColor(rgb[0], rgb[1], rgb[2])) << what;
    }

    UITreeContainer* container = nullptr;
    UITree* root = nullptr;
};

TEST_F(TreePixels, RowsShowTheirArrowLabelAndHighlightOnlyWhileTheyAreShown)
{
    world.step();
    EXPECT_EQ(arrowPixels(), 0) << "a node without children shows no arrow";
    EXPECT_GT(darkPixels(130, 60, 200, 80), 5) << "the root's label";

    root->addTreeChild(FILE_ICON, "alpha");
    UITree* beta = root->addTreeChild(FILE_ICON, "beta");
    world.step();
    EXPECT_GT(arrowPixels(), 10);
    EXPECT_EQ(secondRowLabelPixels(), 0) << "children of a collapsed node are hidden";
    expectPixel(250, 110, WHITE, "the frame's fill below the root");

    root->toggleCollapsed();
    beta->setSelected();
    world.step(20);
    EXPECT_GT(arrowPixels(), 10) << "the turned arrow";
    EXPECT_GT(secondRowLabelPixels(), 5);
    expectPixel(250, 110, HIGHLIGHT, "the selected row");
    expectPixel(250, 90, WHITE, "the row above is not selected");

    root->toggleCollapsed();
    world.step(20);
    EXPECT_EQ(secondRowLabelPixels(), 0);
    expectPixel(250, 110, WHITE, "the selected row is hidden with its parent's children");
}

} // namespace
