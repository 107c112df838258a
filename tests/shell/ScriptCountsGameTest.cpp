// A room script of the real program gives a label's glyph list a count of glyphs it does not hold
// and draws it: the label draws what the list holds, nothing, and the game goes on.
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

const char* const kOnLoad = R"lua(-- draws a glyph list whose count says three, holding none
local g = Korvcore.GlyphData(); Korvcore.GlyphData_set_num_glyphs(g, 3); Korvcore.Label_renderGlyphs(Korvcore.ScreenLabel_getLabel(Korvcore.ScreenLabel("abc", 12)), g)
debugPrint('drawn with ' .. Korvcore.GlyphData_get_num_glyphs(g) .. ' glyphs counted')
)lua";

const char* const kOnUpdate = "frames = (frames or 0) + 1\nif frames == 10 then debugPrint('ten frames on') end\n";

TEST(ScriptCountsGame, AGlyphCountPastTheGlyphsHeldDrawsNothingAndTheGameGoesOn)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("counts", {{"screen", "Screen"}, {"onLoad.lua", kOnLoad}, {"onUpdate.lua", kOnUpdate}});
    session.start();
    ASSERT_TRUE(session.waitForLog("\nten frames on\n")) << session.output() << session.log();
    const std::string log = session.log();
    EXPECT_NE(log.find("drawn with 3 glyphs counted\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
    session.expectCleanQuit();
}

} // namespace
