/*
 * Drives the bindings of the core, hub, input, resources and sound from Lua against a test core,
 * and checks the outcome from both sides: through script expressions and on the C++ objects behind
 * the handles. The ScriptCore fixture puts hub, core and input in script globals that its tests
 * build on, and ScriptResources adds the resource manager and a zip archive. Tests outside the
 * fixtures make their own interpreter and, where they need one, their own core. The later tests
 * have event handlers that delete, re-enter or trigger again the very object that is calling them.
 */
#include "KorvLuaTestState.h"

#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvHubRenderer.h"
#include "KorvKeys.h"
#include "KorvRecordingRenderer.h"
#include "KorvRenderDataArray.h"
#include "KorvResource.h"
#include "KorvResourceManager.h"
#include "KorvScriptBytes.h"
#include "KorvScriptHandle.h"
#include "KorvSound.h"
#include "KorvTestArchive.h"
#include "KorvTestCore.h"
#include "KorvTestSound.h"
#include "KorvTestSupport.h"
#include "KorvWatched.h"
#include "KorvcoreClasses.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;
using KorvTest::LuaTestState;

namespace {

// A running test core; the script holds the hub, the core and its input state as the engine's.
class ScriptCore : public testing::Test {
protected:
    // The names are globals, not locals, because each later lua.run is a chunk of its own and
    // could not see this chunk's locals.
    void SetUp() override
    {
        ASSERT_EQ(lua.run("hub = K.CoreServices_getInstance()\n"
                          "core = K.CoreServices_getCore(hub)\n"
                          "input = K.Core_getInput(core)"),
            "");
    }

    // The order matters: input is read from core, so core comes first, and lua comes last so that
    // the interpreter closes while the engine objects its handles refer to still exist.
    KorvTest::TestCore core;
    CoreInput* input = core.getInput();
    LuaTestState lua;
};

TEST_F(ScriptCore, HubGivesTheRunningCoreItsInputAndManagers)
{
    // The handle's word is compared with the KorvBase address of the object, since a pointer to
    // the derived class may differ from it when the base does not lie at offset zero.
    EXPECT_EQ(lua.wordOf("hub"), static_cast<KorvBase*>(core.getServices()));
    EXPECT_EQ(lua.wordOf("core"), static_cast<KorvBase*>(&core));
    EXPECT_EQ(lua.wordOf("input"), static_cast<KorvBase*>(input));
    EXPECT_EQ(lua.wordOf("K.CoreServices_getResourceManager(hub)"),
        static_cast<KorvBase*>(core.getServices()->getResourceManager()));
    // No renderer is installed in this fixture, so the hub answers nil for it. select('#') counts
    // the values returned, so 0 means that getVideoModes returns nothing at all, where a returned
    // nil would count as 1.
    lua.expectAll({
        {"K.Core_getServices(core) ~= nil", "true"},
        {"K.CoreServices_getRenderer(hub)", "nil"},
        {"K.CoreServices_getSoundManager(hub) ~= nil", "true"},
        {"K.CoreServices_getTimerManager(hub) ~= nil", "true"},
        {"K.Core_getXRes(core)", "800"},
        {"K.Core_getYRes(core)", "600"},
        {"K.Core_getUserPointer(core)", "nil"},
        {"K.Core_getTicks(core)", "1"},
        {"select('#', K.Core_getVideoModes(core))", "0"},
        {"K.CoreServices_get_drawScreensFirst(hub)", "false"},
    });
    EXPECT_NE(lua.errorOf("K.Core_openFilePicker(core, 1, true)").find("bad argument #2"), std::string::npos);
}

TEST_F(ScriptCore, UpdateReportsRunningUntilShutdown)
{
    // Update still takes the core's handle after Shutdown; only its answer changes to false.
    lua.expectAll({{"K.Core_Update(core)", "true"}});
    ASSERT_EQ(lua.run("K.Core_Shutdown(core)"), "");
    lua.expectAll({{"K.Core_Update(core)", "false"}});
}

TEST_F(ScriptCore, KeyMouseAndGamepadStateFollowPushedInputEvents)
{
    // The handler stores one text for each event it hears under code 1037, made of key and
    // character code. The press of the space key below gives '32:32', and the length of 1 checked
    // at the end shows that releasing the key adds no second entry.
    ASSERT_EQ(lua.run("keys = {}\n"
                      "function __handleEvent(object, event)\n"
                      "  local e = K.CoreInput_createEvent(event)\n"
                      "  keys[#keys + 1] = K.InputEvent_get_key(e) .. ':' .. K.InputEvent_get_charCode(e)\n"
                      "end\n"
                      "listener = K.EventHandler({})\n"
                      "K.EventDispatcher_addEventListener(input, listener, 1037)"),
        "");
    input->setKeyState(KEY_SPACE, u' ', true, 10);
    input->setMousePosition(120, 45, 11);
    input->setMouseButtonState(MOUSE_BUTTON2, true, 12);
    // 7 is the joystick's ID, while its index is 0 as the first one added. The button and axis
    // calls take the ID as their last argument, and getJoystickInfoByIndex takes the index, so the
    // two must not be mixed up.
    input->addJoystick(7);
    input->joystickButtonDown(3, 7);
    input->joystickAxisMoved(2, 0.5f, 7);
    lua.expectAll({
        {"keys[1]", "'32:32'"},
        {"K.CoreInput_getKeyState(input, 32)", "true"},
        {"K.CoreInput_getKeyState(input, 33)", "false"},
        {"K.Vector2_get_x(K.CoreInput_getMousePosition(input))", "120"},
        {"K.Vector2_get_y(K.CoreInput_getMousePosition(input))", "45"},
        {"K.CoreInput_getMouseButtonState(input, 1)", "true"},
        {"K.CoreInput_getMouseButtonState(input, 0)", "false"},
        {"K.CoreInput_getNumJoysticks(input)", "1"},
        {"K.CoreInput_getJoystickInfoByID(input, 8)", "nil"},
    });
    // The handle refers to the input's own element and not to a copy, which is why pad also shows
    // the button release that the script makes further down.
    auto* pad = static_cast<JoystickInfo*>(lua.wordOf("K.CoreInput_getJoystickInfoByIndex(input, 0)"));
    ASSERT_EQ(pad, &input->joysticks[0]);
    EXPECT_TRUE(pad->joystickButtonState[3]);
    EXPECT_FLOAT_EQ(pad->joystickAxis[2], 0.5f);

    // The script pushes input of its own through the same state.
    ASSERT_EQ(lua.run("K.CoreInput_setKeyState(input, 32, 32, false, 20)\n"
                      "K.CoreInput_joystickButtonUp(input, 3, 7)\n"
                      "K.CoreInput_setMouseButtonState(input, 1, false, 21)"),
        "");
    EXPECT_FALSE(input->getKeyState(KEY_SPACE));
    EXPECT_FALSE(pad->joystickButtonState[3]);
    lua.expectAll({{"K.CoreInput_getMouseButtonState(input, 1)", "false"}, {"#keys", "1"}});
    // The input belongs to the core and outlives the interpreter, so the script's listener is
    // taken off its list before the interpreter closes.
    ASSERT_EQ(lua.run("K.EventDispatcher_removeAllHandlersForListener(input, listener)"), "");
}

TEST_F(ScriptCore, OutOfRangeButtonsAxesKeysAndPadsGiveFalseNilOrNothing)
{
    input->addJoystick(7);
    // Each call names something that does not exist: mouse buttons 3 and -1, key 600, axis 32, pad
    // button 64, and joystick 99 when only 7 was added. The chunk must still end without an error,
    // so such input is dropped and not reported to the script.
    ASSERT_EQ(lua.run("K.CoreInput_setMouseButtonState(input, 3, true, 0)\n"
                      "K.CoreInput_setMouseButtonState(input, -1, true, 0)\n"
                      "K.CoreInput_setKeyState(input, 600, 0, true, 0)\n"
                      "K.CoreInput_joystickAxisMoved(input, 32, 1, 7)\n"
                      "K.CoreInput_joystickButtonDown(input, 64, 7)\n"
                      "K.CoreInput_joystickButtonDown(input, 1, 99)"),
        "");
    lua.expectAll({
        {"K.CoreInput_getMouseButtonState(input, 3)", "false"},
        {"K.CoreInput_getMouseButtonState(input, -1)", "false"},
        {"K.CoreInput_getKeyState(input, 512)", "false"},
        {"K.CoreInput_getKeyState(input, -5)", "false"},
        {"K.CoreInput_getJoystickInfoByIndex(input, 1)", "nil"},
        {"K.CoreInput_getJoystickInfoByIndex(input, -1)", "nil"},
    });
}

TEST_F(ScriptCore, DeletingTheEngineHeldObjectsClearsTheHandleAndKeepsThemRunning)
{
    // Both managers are fetched before the deletes, while the hub's handle can still be used as an
    // argument.
    ASSERT_EQ(lua.run("rm = K.CoreServices_getResourceManager(hub)\n"
                      "sm = K.CoreServices_getSoundManager(hub)\n"
                      "K.delete_Core(core); K.delete_CoreInput(input); K.delete_CoreServices(hub)\n"
                      "K.delete_ResourceManager(rm); K.delete_SoundManager(sm)"),
        "");
    // The deleted handle is refused as argument 1, yet the checks after this one find the hub in
    // place and the input still taking keys: the delete ends the handle and leaves the engine's
    // object alone.
    EXPECT_NE(lua.errorOf("K.Core_getFPS(core)").find("bad argument #1"), std::string::npos);
    EXPECT_EQ(CoreServices::existingInstance(), core.getServices());
    input->setKeyState(KEY_SPACE, u' ', true, 0);
    // The old globals no longer work, so the path from the hub to the input is walked again with
    // new handles. It finds key 32 held down by the C++ call made after the deletes.
    lua.expectAll({
        {"K.CoreInput_getKeyState(K.Core_getInput(K.CoreServices_getCore(K.CoreServices_getInstance())), 32)", "true"},
        {"K.CoreServices_getResourceManager(K.CoreServices_getInstance()) ~= nil", "true"},
    });
}

TEST_F(ScriptCore, ScriptOwnedInputStateIsDrivenByItsOwnMembersAndDeleted)
{
    // K.CoreInput() makes an input state separate from the core's, so key 65 pressed on it must
    // not show up in input.
    ASSERT_EQ(lua.run("own = K.CoreInput()\n"
                      "K.CoreInput_setKeyState(own, 65, 65, true, 0)\n"
                      "K.CoreInput_addJoystick(own, 4)"),
        "");
    lua.expectAll({
        {"K.CoreInput_getKeyState(own, 65)", "true"},
        {"K.CoreInput_getKeyState(input, 65)", "false"},
        {"K.CoreInput_getNumJoysticks(own)", "1"},
    });
    ASSERT_EQ(lua.run("K.delete_CoreInput(own)"), "");
    EXPECT_NE(lua.errorOf("K.CoreInput_getKeyState(own, 65)").find("bad argument #1"), std::string::npos);
}

// A mutex and a data array made for the script are its own: collecting the handle deletes the
// object, and no handle is left in the object's list for its end to reach.
TEST_F(ScriptCore, AMutexAndADataArrayMadeForTheScriptGoWithItsHandles)
{
    // The renderer is declared before the object that installs it, so it is destroyed after that
    // object and stays alive for as long as it is installed.
    KorvTest::RecordingRenderer renderer;
    KorvTest::HubRenderer installed(&renderer);
    ASSERT_EQ(lua.run("mutex = K.Core_createMutex(core)\n"
                      "array = K.Renderer_createRenderDataArray(K.CoreServices_getRenderer(hub), 0)\n"
                      "K.Core_lockMutex(core, mutex); K.Core_unlockMutex(core, mutex)"),
        "");
    // Collecting a handle can delete the object only if the handle owns it, so ownership is
    // checked before the collection is relied on.
    EXPECT_EQ(lua.compare("borrowed(mutex) or borrowed(array)", "false"), "ok");
    // A Watched pointer tests false once its object is gone, so it can be asked after the
    // collection, where a plain pointer would dangle.
    Watched<CoreMutex> mutex = Script::fromWord<CoreMutex>(lua.wordOf("mutex"));
    Watched<RenderDataArray> array = Script::fromWord<RenderDataArray>(lua.wordOf("array"));
    // The two globals hold the last references, so clearing them lets the collector take the
    // handles. The second collection picks up what the finalizers of the first one let go.
    ASSERT_EQ(lua.run("mutex, array = nil, nil; collectgarbage(); collectgarbage()"), "");
    EXPECT_FALSE(mutex) << "the mutex outlived the script's handle";
    EXPECT_FALSE(array) << "the data array outlived the script's handle";
}

TEST(ScriptInputEvent, FieldsConvertAsTheirDeclaredTypes)
{
    LuaTestState lua;
    // The character code keeps the low 16 bits, so 65536 + 66 reads back as 66, and text that is
    // no number reads back as 0. Setting x on the result of get_mousePosition changes the event
    // itself, because that result is a view of the field and not a copy.
    ASSERT_EQ(lua.run("e = K.InputEvent()\n"
                      "K.InputEvent_set_key(e, 97)\n"
                      "K.InputEvent_set_charCode(e, 65536 + 66)\n"
                      "K.InputEvent_set_joystickAxisValue(e, 'not a number')\n"
                      "K.InputEvent_set_mouseButton(e, 2)\n"
                      "K.Vector2_set_x(K.InputEvent_get_mousePosition(e), 9)"),
        "");
    lua.expectAll({
        {"K.InputEvent_get_key(e)", "97"},
        {"K.InputEvent_getKey(e)", "97"},
        {"K.InputEvent_keyCode(e)", "97"},
        {"K.InputEvent_get_charCode(e)", "66"},
        {"K.InputEvent_get_joystickAxisValue(e)", "0"},
        {"K.InputEvent_getMouseButton(e)", "2"},
        {"K.Vector2_get_x(K.InputEvent_getMousePosition(e))", "9"},
    });
}

// createEvent is a checked cast: an input event comes back, any other event or a deleted one is nil.
TEST(ScriptInputEvent, CreateEventCastsLiveEventsAndGivesNilForDeletedOnes)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("input, plain = K.InputEvent(), K.Event()\n"
                      "goneInput, gonePlain = K.InputEvent(), K.Event()\n"
                      "K.delete_InputEvent(goneInput); K.delete_Event(gonePlain)"),
        "");
    // Equal words show that the cast gives back the same event and not a new one.
    EXPECT_EQ(lua.wordOf("K.CoreInput_createEvent(input)"), lua.wordOf("input"));
    lua.expectAll({
        {"K.CoreInput_createEvent(plain)", "nil"},
        {"K.CoreInput_createEvent(goneInput)", "nil"},
        {"K.CoreInput_createEvent(gonePlain)", "nil"},
    });
    // A value that is no event at all is an argument error, unlike the plain and the deleted
    // events above, which give nil.
    EXPECT_NE(lua.errorOf("K.CoreInput_createEvent(K.Vector2(0, 0))").find("bad argument #1"), std::string::npos);
}

TEST(ScriptModule, PlainModuleHasTypeZeroAndNoUpdates)
{
    LuaTestState lua;
    lua.expectAll({
        {"K.KorvidModule_getType(K.KorvidModule())", "0"},
        {"K.KorvidModule_requiresUpdate(K.KorvidModule())", "false"},
    });
}

// The hub's managers with a zip archive holding a one-second sound.
class ScriptResources : public ScriptCore {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, since it defines the hub global that the script
        // below reads.
        ScriptCore::SetUp();
        // 44100 samples at 44100 Hz make one second, and this is the sample length that the sound
        // tests expect.
        std::string pcm = KorvTest::squareWave(44100, 1, 100);
        KorvTest::writeStoredZip(folder.file("pack.zip"), {{"sfx/tone.wav", KorvTest::waveFile(pcm, 1, 44100, 16)}});
        ASSERT_EQ(lua.run("rm = K.CoreServices_getResourceManager(hub)\n"
                          "archive = '"
                      + folder.file("pack.zip") + "'"),
            "");
    }

    KorvTest::TempDir folder;
};

TEST_F(ScriptResources, ResourcesAreLookedUpByTypeAndName)
{
    auto* stone = new Resource(Resource::RESOURCE_MATERIAL);
    stone->setResourceName("stone");
    core.getServices()->getResourceManager()->addResource(stone);
    // Type 1 in the script is RESOURCE_MATERIAL. A lookup must match both parts: 'moss' fails on
    // the name and type 2 on the type. A type without resources gives an empty list and not nil,
    // or # would raise an error.
    EXPECT_EQ(lua.wordOf("K.ResourceManager_getResource(rm, 1, 'stone')"), static_cast<KorvBase*>(stone));
    lua.expectAll({
        {"K.ResourceManager_getResource(rm, 1, 'moss')", "nil"},
        {"K.ResourceManager_getResource(rm, 2, 'stone')", "nil"},
        {"#K.ResourceManager_getResources(rm, 1)", "1"},
        {"#K.ResourceManager_getResources(rm, 6)", "0"},
        {"K.Resource_getResourceName(K.ResourceManager_getResources(rm, 1)[1])", "'stone'"},
        {"K.ResourceManager_readFile(rm, 'anything')", "false"},
        {"K.Resource_getResourceType(K.Resource(6))", "6"},
    });
}

TEST_F(ScriptResources, SoundLoadsFromMountedArchiveAndPlaysOnNullOutput)
{
    lua.expectAll({{"K.ResourceManager_addArchive(rm, archive)", "true"}});
    // The sound exists only inside the zip, so the archive has to be mounted before the Sound is
    // made. It lasts a second, so isPlaying is still true when asked right after Play.
    ASSERT_EQ(lua.run("s = K.Sound('sfx/tone.wav')\nK.Sound_Play(s)"), "");
    lua.expectAll({
        {"K.Sound_getSampleLength(s)", "44100"},
        {"K.Sound_getFileName(s)", "'sfx/tone.wav'"},
        {"K.Sound_isPlaying(s)", "true"},
        {"K.Sound_checkALError(s, 'play')", "0"},
    });
    ASSERT_EQ(lua.run("K.Sound_Stop(s)"), "");
    lua.expectAll({{"K.Sound_isPlaying(s)", "false"}, {"K.ResourceManager_removeArchive(rm, archive)", "true"}});
}

TEST_F(ScriptResources, DeletingAScriptResourceManagerKeepsTheArchiveLayerRunning)
{
    // A second manager is made and deleted at once, after the archive was mounted through the
    // first. The sound loading afterwards shows that the mount survived the delete.
    ASSERT_EQ(lua.run("K.ResourceManager_addArchive(rm, archive)\n"
                      "K.delete_ResourceManager(K.ResourceManager())"),
        "");
    ASSERT_EQ(lua.run("s = K.Sound('sfx/tone.wav')"), "");
    lua.expectAll({{"K.Sound_getSampleLength(s)", "44100"}});
}

TEST_F(ScriptResources, PlayTakesOnlyABooleanAsTheLoopSwitch)
{
    ASSERT_EQ(lua.run("K.ResourceManager_addArchive(rm, archive)\ns = K.Sound('sfx/tone.wav')"), "");
    // The word is the address of the KorvBase part, so the void pointer must go back to KorvBase
    // first and only then down to Sound.
    auto* sound = static_cast<Sound*>(static_cast<KorvBase*>(lua.wordOf("s")));
    const struct {
        const char* play;
        // The looping case comes first, so the two after it also show that Play turns looping off
        // again. In Lua the number 1 counts as true in a condition, yet it must not switch looping
        // on.
        ALint looping;
    } cases[] = {{"K.Sound_Play(s, true)", AL_TRUE}, {"K.Sound_Play(s, 1)", AL_FALSE}, {"K.Sound_Play(s)", AL_FALSE}};
    for (const auto& c : cases) {
        ASSERT_EQ(lua.run(c.play), "") << c.play;
        // -1 is neither AL_TRUE nor AL_FALSE, so a query that writes nothing fails the comparison
        // and cannot pass by chance.
        ALint looping = -1;
        alGetSourcei(sound->getSourceID(), AL_LOOPING, &looping);
        EXPECT_EQ(looping, c.looping) << c.play;
        lua.expectAll({{"K.Sound_isPlaying(s)", "true"}});
    }
    EXPECT_NE(lua.errorOf("K.Sound_setSoundPosition(s, 3)").find("bad argument #2"), std::string::npos);
}

TEST_F(ScriptResources, LoadBytesTakesAByteCountWithinTheBufferHandedOut)
{
    // 100 frames of 2 channels with 2 bytes a sample make 400 bytes, the limit for the counts
    // below: 400 is accepted, while 401 and -4 are refused.
    std::string pcm = KorvTest::squareWave(100, 2, 10);
    Script::pushBytes(lua.L, std::vector<unsigned char>(pcm.begin(), pcm.end()));
    lua_setglobal(lua.L, "pcm");
    ASSERT_EQ(lua.run("K.ResourceManager_addArchive(rm, archive)\ns = K.Sound('sfx/tone.wav')"), "");
    // A nil frequency is accepted as argument 4, but the channel count after it is required:
    // leaving it out is reported as argument 5.
    lua.expectAll({
        {"K.Sound_loadBytes(s, pcm, 400, 44100, 2) > 0", "true"},
        {"K.Sound_loadBytes(s, pcm, 200, nil, 2) > 0", "true"},
        {"K.Sound_checkALError(s, 'bytes')", "0"},
    });
    EXPECT_NE(lua.errorOf("K.Sound_loadBytes(s, pcm, 401, 44100, 2)").find("bad argument #3"), std::string::npos);
    EXPECT_NE(lua.errorOf("K.Sound_loadBytes(s, pcm, -4, 44100, 2)").find("bad argument #3"), std::string::npos);
    EXPECT_NE(lua.errorOf("K.Sound_loadBytes(s, pcm, 400, 44100)").find("bad argument #5"), std::string::npos);
}

// A later game's core makes its own render mutex: the one the ended core made went with it.
TEST(ScriptRenderMutex, IsTheRunningCoresAfterAnEarlierCoreEnded)
{
    // The core and the interpreter are held by pointers so that the first core can end in the
    // middle of the test while the interpreter lives on into the second.
    auto earlier = std::make_unique<KorvTest::TestCore>();
    auto lua = std::make_unique<LuaTestState>();
    ASSERT_EQ(lua->run("K.CoreServices_getRenderMutex()"), "");
    earlier.reset();
    KorvTest::TestCore running;
    ASSERT_EQ(lua->run("local core = K.CoreServices_getCore(K.CoreServices_getInstance())\n"
                       "local mutex = K.CoreServices_getRenderMutex()\n"
                       "K.Core_lockMutex(core, mutex)\n"
                       "K.Core_unlockMutex(core, mutex)"),
        "");
    // The counters belong to the second core, so exactly one lock and one unlock show that the
    // calls reached it with a mutex it can use.
    EXPECT_EQ(running.locks, 1);
    EXPECT_EQ(running.unlocks, 1);
    // The second core was declared after the interpreter and would be destroyed before it, so the
    // interpreter is closed here by hand, while that core still runs.
    lua.reset();
}

// An input state the script made and deletes from a listener of its own mouse events: the
// call that delivered the event ends there, and the script's handle of it is null.
TEST_F(ScriptCore, AnInputStateDeletedByItsOwnMouseListenerStopsThere)
{
    for (const char* push :
        {"K.CoreInput_setMousePosition(mine, 10, 5, 0)", "K.CoreInput_setMouseButtonState(mine, 0, true, 0)",
            "K.CoreInput_setMouseButtonState(mine, 0, false, 0)"}) {
        SCOPED_TRACE(push);
        // Each round makes a new input state, because the listener deleted the one before. It
        // listens to all three codes from 1024 to 1026, so one handler serves the three kinds of
        // push.
        ASSERT_EQ(lua.run("mine = K.CoreInput(); K.CoreInput_set_simulateTouchWithMouse(mine, true)\n"
                          "heard = 0\n"
                          "function __handleEvent(object, event) heard = heard + 1; K.delete_CoreInput(mine) end\n"
                          "deleting = K.EventHandler({})\n"
                          "for code = 1024, 1026 do K.EventDispatcher_addEventListener(mine, deleting, code) end"),
            "");
        EXPECT_EQ(lua.run(push), "");
        // A count of 1 shows that the call sent no further event to the listener once the state
        // was deleted.
        lua.expectAll({{"heard", "1"}});
        EXPECT_NE(lua.errorOf("K.CoreInput_getMousePosition(mine)").find("null"), std::string::npos);
        EXPECT_EQ(lua.run("K.delete_EventHandler(deleting)"), "");
    }
}

} // namespace

// A handler that lets time pass and asks the hub for a frame while a frame delivers to it: the
// frame it is inside of is not entered again (before, each delivery nested one more frame,
// until the interpreter's stack ran out).
TEST_F(ScriptCore, AFrameAskedForFromInsideAFrameDoesNothing)
{
    // The clock moves on inside the handler so that the timer is due again when the hub is asked
    // for a frame. Without this the inner frame would have nothing to fire, and the test would
    // pass even if it were entered.
    const std::function<void()> passTime = [this] { core.clock += 10; };
    lua.define("passTime", passTime);
    ASSERT_EQ(lua.run("fired, nested = 0, 0\n"
                      "ticker = K.Timer(true, 1)\n"
                      "function __handleEvent(object, event)\n"
                      "  fired = fired + 1\n"
                      "  passTime()\n"
                      "  K.CoreServices_Update(hub, 16)\n"
                      "  nested = nested + 1\n"
                      "end\n"
                      "K.EventDispatcher_addEventListener(ticker, K.EventHandler({}), 0)"),
        "");
    const auto frame = [this] {
        core.clock += 10;
        core.updateCore();
    };
    frame(); // the timer starts counting
    testing::internal::CaptureStderr();
    frame();
    const std::string log = testing::internal::GetCapturedStderr();
    // nested is counted after the inner Update, so 1 shows that the ignored call returned and the
    // handler ran to its end.
    lua.expectAll({{"fired", "1"}, {"nested", "1"}});
    EXPECT_NE(log.find("CoreServices::Update called while it runs: the call is ignored"), std::string::npos) << log;
    // The next frame is a frame of its own.
    frame();
    lua.expectAll({{"fired", "2"}, {"nested", "2"}});
}

// A handler of the hub's key-down that adds itself again and presses a key inside its own
// delivery: each nested delivery reached a longer list, so deliveries multiplied level by level
// without end. Nesting is bounded: the program ends at once with one log line, after some 500
// deliveries (the script's own stop at 1000 is never reached), each of which added one entry.
TEST_F(ScriptCore, DeliveriesNestedWithoutEndAreCutWithOneLogLine)
{
    ASSERT_EQ(lua.run("deliveries = 0\n"
                      "function __handleEvent(object, event)\n"
                      "  deliveries = deliveries + 1\n"
                      "  if deliveries >= 1000 then return end\n"
                      "  K.EventDispatcher_addEventListener(hub, pressing, 1037)\n"
                      "  K.CoreInput_setKeyState(input, 273, 273, true, 0)\n"
                      "end\n"
                      "pressing = K.EventHandler({})\n"
                      "K.EventDispatcher_addEventListener(hub, pressing, 1037)\n"
                      "collectgarbage(); memoryBefore = collectgarbage('count')"),
        "");
    testing::internal::CaptureStderr();
    ASSERT_EQ(lua.run("K.CoreInput_setKeyState(input, 273, 273, true, 0)"), "");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LT(lua.number("deliveries"), 1000);
    // Collecting before each measurement leaves garbage out of the difference, so it counts only
    // what stays alive, such as the entries added to the listener list.
    EXPECT_LT(lua.number("(function() collectgarbage() return collectgarbage('count') - memoryBefore end)()"), 256)
        << "kilobytes";
    // The whole log is compared, not searched, so a second line for the same press would fail.
    EXPECT_EQ(log, "Event deliveries nested 64 deep: those inside the outermost are refused until it ends\n");
    // The hub outlives the interpreter, so every entry the handler added for itself is removed
    // before the handler is deleted.
    ASSERT_EQ(
        lua.run("K.EventDispatcher_removeAllHandlersForListener(hub, pressing); K.delete_EventHandler(pressing)"), "");
}

// A handler of the mouse-up that adds itself again and releases the button inside its own
// delivery, released three times. Each release makes a chain of deliveries down to the limit (63
// handlers deep: at the 64th delivery the hub, listening before the handler, passes the release on
// to the screens and is refused); the deliveries of the chain then end, and the outermost calls
// the handler's other entries. So the calls double from release to release, as those of a handler
// that only adds itself would, where every level of the chain used to go through its whole list
// and multiply them by 65 (135,200 calls in the second release, 8,788,000 in the third).
TEST_F(ScriptCore, ACutChainOfDeliveriesEndsAndOnlyTheOutermostGoesOn)
{
    ASSERT_EQ(lua.run("calls = 0\n"
                      "function __handleEvent(object, event)\n"
                      "  calls = calls + 1\n"
                      "  K.EventDispatcher_addEventListener(input, releasing, 1025)\n"
                      "  K.CoreInput_setMouseButtonState(input, 0, false, 0)\n"
                      "end\n"
                      "releasing = K.EventHandler({})\n"
                      "K.EventDispatcher_addEventListener(input, releasing, 1025)\n"
                      "function release()\n"
                      "  local before = calls\n"
                      "  K.CoreInput_setMouseButtonState(input, 0, false, 0)\n"
                      "  return calls - before\n"
                      "end"),
        "");
    testing::internal::CaptureStderr();
    // The chain makes 63 calls, and the outermost delivery then calls the entries after the first.
    // The first release starts with 1 entry: 63 + 0 calls. Each call adds an entry, so the second
    // starts with 64: 63 + 63 = 126. The third starts with 190: 63 + 189 = 252.
    lua.expectAll({{"release()", "63"}, {"release()", "126"}, {"release()", "252"}});
    const std::string log = testing::internal::GetCapturedStderr();
    // Each of the three releases reaches the limit, and each logs it once, however many inner
    // deliveries are refused.
    EXPECT_EQ(KorvTest::occurrences(log, "Event deliveries nested 64 deep"), 3) << log;
    ASSERT_EQ(
        lua.run("K.EventDispatcher_removeAllHandlersForListener(input, releasing); K.delete_EventHandler(releasing)"),
        "");
}
