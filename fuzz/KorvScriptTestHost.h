#pragma once

#include "KorvHubRenderer.h"
#include "KorvRecordingRenderer.h"
#include "KorvScriptHost.h"
#include "KorvTestCore.h"

namespace KorvFuzz {

// A test core and a recording renderer on the hub, and an interpreter of the host's own. A frame
// advances the test core's clock and runs one frame of the hub (timers, tweens, screens and scenes
// with their physics, drawn on the recording renderer); once the program's drawing made two
// million renderer calls, later frames do nothing.
class TestHost : public ScriptHost {
public:
    TestHost();
    // Closes the interpreter (its handlers hear nothing more) before the core goes.
    ~TestHost() override;

    lua_State* state() const override { return L; }
    void frame(uint32_t milliseconds) override;

private:
    KorvTest::TestCore core;
    KorvTest::RecordingRenderer renderer;
    KorvTest::HubRenderer installed;
    lua_State* L;
};

} // namespace KorvFuzz
