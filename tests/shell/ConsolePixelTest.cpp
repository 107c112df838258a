/*
 * Checks the console's look by drawing real text through a GL renderer into the shared window and
 * counting coloured pixels. SetUp hands that renderer to the core services before the console
 * starts, draw() clears and updates the screen manager, and count() reads the pixels back.
 * TearDown puts the fixture's own renderer back before the GL one is destroyed, so the core
 * services do not keep a dangling pointer.
 */
#include "KorvCoreServices.h"
#include "KorvGLRenderer.h"
#include "KorvGLWindow.h"
#include "KorvMaterialManager.h"
#include "KorvScreenLabel.h"
#include "KorvScreenManager.h"
#include "ShellTestFixture.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using KorvTest::GLWindow;

// The console drawn by the screen manager on the shared GL window, cleared to black.
class ConsolePixels : public KorvTest::ShellFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.isValid()) << "no GL context";
        gl = std::make_unique<Korvid::OpenGLRenderer>();
        gl->initOSSpecific();
        gl->Resize(window.width(), window.height());
        gl->setClearColor(0, 0, 0, 1);
        Korvid::CoreServices::getInstance()->setRenderer(gl.get());
        startConsole(true, window.width(), window.height());
    }

    // The labels leave their textures with the material manager; they go with the
    // renderer that made them.
    void TearDown() override
    {
        // The texture pointers are collected first, since the labels can't be asked once the
        // console is deleted. The textures go while the GL renderer is still the current one.
        std::vector<Korvid::Texture*> textures;
        for (Korvid::ScreenLabel* label : console->lineLabels)
            textures.push_back(label->getTexture());
        textures.push_back(console->entryLabel->getTexture());
        delete console;
        console = nullptr;
        for (Korvid::Texture* texture : textures)
            Korvid::CoreServices::getInstance()->getMaterialManager()->deleteTexture(texture);
        Korvid::CoreServices::getInstance()->setRenderer(&renderer);
        gl.reset();
    }

    void draw()
    {
        gl->BeginRender();
        Korvid::CoreServices::getInstance()->getScreenManager()->Update();
    }

    // Counts the pixels of the box (top-left origin) that match.
    template <typename Match>
    int count(int x0, int y0, int x1, int y1, Match match) const
    {
        int matches = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                matches += match(window.readPixel(x, window.height() - 1 - y)) ? 1 : 0;
        return matches;
    }

    GLWindow& window = GLWindow::shared();
    std::unique_ptr<Korvid::OpenGLRenderer> gl;
};

// Black fails both colour tests, and blue below 64 here but above 128 in cyan() keeps a pixel from
// counting as both.
bool yellow(const GLWindow::Pixel& p)
{
    return p.r > 128 && p.g > 128 && p.b < 64;
}

bool cyan(const GLWindow::Pixel& p)
{
    return p.r < 64 && p.g > 128 && p.b > 128;
}

TEST_F(ConsolePixels, ShownConsoleDrawsItsLinesAndEntryInTheirColours)
{
    const int lineHeight = static_cast<int>(console->line_height);
    const int entryTop = static_cast<int>(window.height() - console->line_height - 10);
    // Printed while the console is still hidden, so the same text must be absent from the first
    // frame and present in the second.
    console->print_line("HHHHHHHH", terminal_auto::output_color);
    console->setEntry("HHHH");
    draw();
    EXPECT_EQ(count(0, 0, window.width(), window.height(), yellow), 0) << "hidden: nothing drawn";

    console->set_hidden(false);
    draw();
    EXPECT_GT(count(10, 10, 200, 10 + lineHeight, yellow), 100) << "the first line in the output colour";
    EXPECT_EQ(count(10, 10 + lineHeight, 200, entryTop, yellow), 0) << "the other lines are empty";
    EXPECT_GT(count(10, entryTop, 200, window.height(), cyan), 50) << "the entry line in the entry colour";
}

} // namespace
