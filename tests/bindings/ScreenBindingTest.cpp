/*
 * Scripts run through the Lua bindings of the screen classes, and their effects are checked by Lua
 * expressions, by pixels read back from the GL window and by object addresses. The fixture makes a
 * screen `s` with the root entity `root` for each test, and the entities added to it are deleted
 * together with the screen. Lua globals carry state from one `lua.run` to the next inside a test,
 * so later steps depend on earlier ones. `draw()` has to run before a pixel is read, since it puts
 * the current state of the screen on the window. Two helper classes write the picture and the
 * entity file that scripts load, and remove them again when they are destroyed.
 */
#include "../render/GLTestScene.h"
#include "KorvColor.h"
#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvImage.h"
#include "KorvLuaTestState.h"
#include "KorvMaterialManager.h"
#include "KorvObject.h"
#include "KorvScreenMesh.h"
#include "KorvTestObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

using namespace Korvid;
using KorvTest::LuaTestState;

namespace {

// The fixture registers this file under the name "sans" before a script can make a label.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An 8x8 red picture on disk, for the kinds that load images.
class RedPicture {
public:
    // `path` has an initializer in the class, so it is already set when this body runs. A failed
    // save is recorded with EXPECT because a fatal ASSERT cannot be used in a constructor; the
    // test then goes on without the file.
    RedPicture()
    {
        Image picture(8, 8, Image::IMAGE_RGBA);
        // Opaque red, the colour the pixel checks on images expect.
        picture.fill(1, 0, 0, 1);
        EXPECT_TRUE(picture.savePNG(path));
    }
    // The result is ignored, so a file that was never written is no second failure.
    ~RedPicture() { std::remove(path.c_str()); }

    // One file per process: test programs run side by side.
    const std::string path = testing::TempDir() + "korv_script_screen_red_" + std::to_string(getpid()) + ".png";
};

// An entity file whose root is a white 30x20 rectangle centred on (260, 100).
class RectangleEntityFile {
public:
    // Builds the tree in memory, then saves it in the binary form that an entity instance loads.
    // With its centre on (260, 100), the 30x20 rectangle spans x from 245 to 275 and y from 90 to
    // 110, clear of the 30x20 shape that the same test puts at (200, 100).
    RectangleEntityFile()
    {
        KorvTest::Tree file;
        file.root.name = "entity";
        file.root.type = ENTRY_CONTAINER;
        ObjectEntry* root = KorvTest::addEntry(file.root, "root", ENTRY_CONTAINER);
        // The kind of the entity is a text, and the container of the same name added below holds
        // the data of that kind.
        root->addChild("type", String("ScreenShape"));
        KorvTest::addEntry(*root, "posX", ENTRY_NUMBER)->setNumber(260);
        KorvTest::addEntry(*root, "posY", ENTRY_NUMBER)->setNumber(100);
        ObjectEntry* shape = KorvTest::addEntry(*root, "ScreenShape", ENTRY_CONTAINER);
        // Unlike the text above, this `type` is an integer: the shape type, the same 1 that
        // scripts pass to `K.ScreenShape`.
        shape->addChild("type", 1);
        KorvTest::addEntry(*shape, "width", ENTRY_NUMBER)->setNumber(30);
        KorvTest::addEntry(*shape, "height", ENTRY_NUMBER)->setNumber(20);
        EXPECT_TRUE(file.saveToBinary(path));
    }
    ~RectangleEntityFile() { std::remove(path.c_str()); }

    // The stem and the extension differ from those of the picture, so both files can exist at once
    // in one process.
    const std::string path = testing::TempDir() + "korv_script_screen_rect_" + std::to_string(getpid()) + ".entity";
};

// A script screen on the shared GL window, drawn on black, whose root owns what is added.
// Scripts record the mouse events of listened entities in the global list `clicks`.
class ScriptScreen : public KorvTest::GLRendererTest {
protected:
    // The base class goes first because it provides `renderer`. If the script at the end fails,
    // the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        GLRendererTest::SetUp();
        renderer->setClearColor(0, 0, 0, 1);
        CoreServices::getInstance()->getFontManager()->registerFont("sans", kDejaVu);
        // `lua.run` gives back the error text, so "" means success. `listen` stores its handler in
        // the table's `__ptr`, which lets the table stand for the handler and be passed to
        // `__handleEvent` as `listener`. The global `listeners` keeps those tables reachable;
        // without it the collector could take a handler that an entity still dispatches to. Each
        // event adds one text to `clicks`, such as 'left 1024'.
        ASSERT_EQ(lua.run("picture = '" + picture.path
                      + "'\n"
                        "s = K.Screen(); root = K.Screen_get_rootEntity(s)\n"
                        "K.Entity_set_ownsChildren(root, true)\n"
                        "clicks = {}\n"
                        "function __handleEvent(listener, event)\n"
                        "  clicks[#clicks + 1] = listener.name .. ' ' .. K.Event_getEventCode(event)\n"
                        "end\n"
                        "function listen(entity, name)\n"
                        "  local listener = {name = name}\n"
                        "  listener.__ptr = K.EventHandler(listener)\n"
                        "  K.EventDispatcher_addEventListener(entity, listener.__ptr, 1024)\n"
                        "  listeners = listeners or {}; listeners[#listeners + 1] = listener\n"
                        "end"),
            "");
    }

    // The textures go first, while the entities that name them still exist; deleting the screen
    // then takes the root and what it owns, and the base class shuts down last.
    void TearDown() override
    {
        // A handle holds the address of the KorvBase part. The cast from `void*` must name that
        // type first; going straight to Entity could give a wrong address if the base does not lie
        // at its start.
        releaseTextures(static_cast<Entity*>(static_cast<KorvBase*>(lua.wordOf("root"))));
        EXPECT_EQ(lua.run("K.delete_Screen(s)"), "");
        GLRendererTest::TearDown();
    }

    // The material manager keeps its textures to the end of the process.
    static void releaseTextures(Entity* entity)
    {
        // Walks the tree from the top down. Entities that are no meshes have no texture to
        // release, but their children are visited all the same.
        if (auto* mesh = dynamic_cast<ScreenMesh*>(entity)) {
            CoreServices::getInstance()->getMaterialManager()->deleteTexture(mesh->getTexture());
            // Without this the mesh would keep pointing at a texture that has just been deleted,
            // and would still do so while the screen is being destroyed.
            mesh->setTexture(nullptr);
        }
        for (unsigned int i = 0; i < entity->getNumChildren(); ++i)
            releaseTextures(entity->getChildAtIndex(i));
    }

    // The frame and the 2D state are set up before the screen renders into them. A failed ASSERT
    // here leaves just this function, so the calling test continues with its pixel checks.
    void draw()
    {
        renderer->BeginRender();
        begin2D();
        ASSERT_EQ(lua.run("K.Screen_Render(s)"), "");
    }

    // Members are destroyed in reverse order, so the interpreter closes before the picture file is
    // removed. Both are made anew for each test, which is why no Lua global survives from one test
    // to another.
    RedPicture picture;
    LuaTestState lua;
};

// Adds one entity of each of eight kinds and checks that they are listed, report their values and
// show up in the window.
TEST_F(ScriptScreen, EveryKindStandsOnTheScreenAndDraws)
{
    // The sprite names a file that does not exist. It is still constructed and can be added; it
    // merely has no current animation, and loading the same name again reports false.
    ASSERT_EQ(lua.run("shape = K.ScreenShape(1, 40, 40); K.ScreenEntity_setPosition(shape, 40, 40)\n"
                      "K.Entity_setColor(shape, 0, 0, 1, 1)\n"
                      "image = K.ScreenImage(picture); K.ScreenEntity_setPosition(image, 100, 20)\n"
                      "label = K.ScreenLabel('Hi', 12)\n"
                      "mesh = K.ScreenMesh_ScreenMeshWithType(1)\n"
                      "line = K.ScreenLine(K.Vector2(0, 200), K.Vector2(50, 200))\n"
                      "bezier = K.BezierCurve(); K.BezierCurve_addControlPoint2d(bezier, 0, 0)\n"
                      "K.BezierCurve_addControlPoint2d(bezier, 10, 10)\n"
                      "curve = K.ScreenCurve(bezier, 8)\n"
                      "sprite = K.ScreenSprite('missing.sprite')\n"
                      "listener = K.ScreenSoundListener()\n"
                      "for _, e in ipairs({shape, image, label, mesh, line, curve, sprite, listener}) do\n"
                      "  K.Screen_addChild(s, e)\n"
                      "end"),
        "");
    lua.expectAll({
        {"K.Entity_getNumChildren(root)", "8"},
        {"K.ScreenImage_getImageWidth(image)", "8"},
        {"K.ScreenLabel_getText(label)", "'Hi'"},
        {"K.ScreenShape_getShapeType(shape)", "1"},
        {"K.ScreenEntity_getPositionMode(shape)", "1"},
        {"K.ScreenEntity_getPositionMode(image)", "0"},
        {"K.ScreenSprite_getCurrentAnimation(sprite)", "nil"},
        {"K.ScreenSprite_loadFromFile(sprite, 'missing.sprite')", "false"},
    });
    draw();
    // Blue is read at the shape's own position. The image is sampled four units further in on both
    // axes, the middle of its 8x8 area: 100 + 4 = 104 and 20 + 4 = 24.
    EXPECT_THAT(pixelAt(40, 40), KorvTest::NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(104, 24), KorvTest::NearColor(1, 0, 0));
    // Dropping the handles of the collected kinds leaves them listed and drawn.
    ASSERT_EQ(lua.run("line, curve, sprite, listener = nil; collectgarbage(); collectgarbage()"), "");
    // Lua fills missing values with nil, so the single nil in the assignment clears all four
    // names. The count stays at 8 because the root lists the objects, not their handles.
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(root)", "8"), "ok");
    draw();
    EXPECT_THAT(pixelAt(104, 24), KorvTest::NearColor(1, 0, 0));
}

// Entries built by the script become entities, shapes and curves; an entity file's tree hangs
// below its instance and is drawn with it.
TEST_F(ScriptScreen, EntityInstancesBuildTreesFromEntriesAndFiles)
{
    // Lives to the end of the test, so the file is still there when the script loads it.
    RectangleEntityFile entityFile;
    // `entry` makes a lone entry when `parent` is nil and a child otherwise; the name is used just
    // for children. The kind picks the field that gets the value: 0 the number, 1 the integer, 4
    // the text, while 5 is a container and takes none. Nested calls build a path from the inside
    // out, so the `children` line creates item/children/child/type. `shapeEntry` is used twice: as
    // part of `item`, and applied by itself to `other`.
    ASSERT_EQ(
        lua.run(
            "function entry(parent, name, kind, value)\n"
            "  local e = parent and K.ObjectEntry_addChild(parent, name) or K.ObjectEntry()\n"
            "  K.ObjectEntry_set_type(e, kind)\n"
            "  if kind == 0 then K.ObjectEntry_set_NumberVal(e, value)\n"
            "  elseif kind == 1 then K.ObjectEntry_set_intVal(e, value)\n"
            "  elseif kind == 4 then K.ObjectEntry_set_stringVal(e, value) end\n"
            "  return e\n"
            "end\n"
            "item = entry(nil, 'item', 5)\n"
            "entry(item, 'type', 4, 'ScreenShape'); entry(item, 'posX', 0, 200); entry(item, 'posY', 0, 100)\n"
            "for key, v in pairs({colorR = 0, colorG = 1, colorB = 0, colorA = 1}) do entry(item, key, 0, v) end\n"
            "shapeEntry = entry(item, 'ScreenShape', 5)\n"
            "entry(shapeEntry, 'type', 1, 1); entry(shapeEntry, 'width', 0, 30); entry(shapeEntry, 'height', 0, 20)\n"
            "entry(entry(entry(item, 'children', 5), 'child', 5), 'type', 4, 'ScreenEntity')\n"
            "curveEntry = entry(nil, 'curve', 5)\n"
            "local pt = entry(entry(entry(curveEntry, 'controlPoints', 5), 'point', 5), 'pt2', 5)\n"
            "entry(pt, 'x', 0, 3); entry(pt, 'y', 0, 4)\n"
            "inst = K.ScreenEntityInstance('missing.entity')\n"
            "built = K.ScreenEntityInstance_loadObjectEntryIntoEntity(inst, item)\n"
            "K.Screen_addChild(s, built)\n"
            "other = K.ScreenShape(2, 5, 5); K.Screen_addChild(s, other)\n"
            "K.ScreenEntityInstance_applyScreenShape(inst, shapeEntry, other)\n"
            "bezier = K.BezierCurve(); K.BezierCurve_addControlPoint2d(bezier, 9, 9)\n"
            "K.ScreenEntityInstance_parseObjectIntoCurve(inst, curveEntry, bezier)\n"
            "fromFile = K.ScreenEntityInstance('"
            + entityFile.path
            + "')\n"
              "K.Screen_addChild(s, fromFile)"),
        "");
    // `inst` only does the building and keeps no root of its own. `other` began as type 2 with
    // size 5x5 and now has the entry's type 1 and height 20. The curve held the point (9, 9)
    // before parsing; a count of 1 shows that the parsed points replace old ones, as adding would
    // give 2.
    lua.expectAll({
        {"K.ScreenEntityInstance_getFileName(inst)", "'missing.entity'"},
        {"K.ScreenEntityInstance_getRootEntity(inst)", "nil"},
        {"K.ScreenShape_getShapeType(built)", "1"},
        {"K.ScreenEntity_getWidth(built)", "30"},
        {"K.Entity_getNumChildren(built)", "1"},
        {"K.ScreenShape_getShapeType(other)", "1"},
        {"K.ScreenEntity_getHeight(other)", "20"},
        {"K.BezierCurve_getNumControlPoints(bezier)", "1"},
        {"K.ScreenEntity_getWidth(K.ScreenEntityInstance_getRootEntity(fromFile))", "30"},
    });
    draw();
    // Green comes from the four colour numbers in `item`. The order in which `pairs` visits them
    // does not matter, since each has its own key.
    EXPECT_THAT(pixelAt(200, 100), KorvTest::NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(260, 100), KorvTest::NearColor(1, 1, 1));
    // A file that cannot be read leaves the instance empty; the listed instance survives its handle.
    ASSERT_EQ(lua.run("K.ScreenEntityInstance_loadFromFile(fromFile, 'missing.entity')\n"
                      "fromFile = nil; inst = nil; collectgarbage(); collectgarbage()"),
        "");
    // The three are `built`, `other` and `fromFile`; `inst` was not added to the screen.
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(root)", "3"), "ok");
    draw();
    // The failed load has dropped the white rectangle, so the background shows where it stood.
    EXPECT_THAT(pixelAt(260, 100), KorvTest::NearColor(0, 0, 0));
    // A number is refused as a file name, and the message names the first argument.
    EXPECT_NE(lua.errorOf("K.ScreenEntityInstance(7)").find("#1"), std::string::npos);
    // Entries free their children only when cleared.
    ASSERT_EQ(lua.run("K.ObjectEntry_Clear(item); K.ObjectEntry_Clear(curveEntry)"), "");
}

// The mouse call goes to the root, which hands it down to the child under the point.
TEST_F(ScriptScreen, AClickReachesTheEntityUnderItOnly)
{
    // A plain entity starts with `processInputEvents` off, so the script turns it on for both
    // children. The image covers 100 to 108 by 20 to 28, so (104, 24) lies inside it and well away
    // from the shape around (40, 40).
    ASSERT_EQ(lua.run("left = K.ScreenShape(1, 40, 40); K.ScreenEntity_setPosition(left, 40, 40)\n"
                      "right = K.ScreenImage(picture); K.ScreenEntity_setPosition(right, 100, 20)\n"
                      "for _, e in ipairs({left, right}) do\n"
                      "  K.ScreenEntity_set_processInputEvents(e, true); K.Screen_addChild(s, e)\n"
                      "end\n"
                      "listen(left, 'left'); listen(right, 'right')\n"
                      "result = K.ScreenEntity__onMouseDown(root, 104, 24, 0, 1, K.Vector2(0, 0))"),
        "");
    lua.expectAll({
        {"#clicks", "1"},
        {"clicks[1]", "'right 1024'"},
        {"type(result)", "'userdata'"},
        {"K.ScreenEntity_hitTest(right, 104, 24)", "true"},
        {"K.ScreenEntity_hitTest(left, 104, 24)", "false"},
    });
    // A miss reaches nobody; an entity that takes no input is passed over.
    ASSERT_EQ(lua.run("K.ScreenEntity__onMouseDown(root, 300, 300, 0, 2, K.Vector2(0, 0))\n"
                      "K.ScreenEntity_set_processInputEvents(left, false)\n"
                      "K.ScreenEntity__onMouseDown(root, 40, 40, 0, 3, K.Vector2(0, 0))"),
        "");
    // Still the one click from before: (300, 300) is on neither entity, and (40, 40) is the middle
    // of `left`, which no longer takes input.
    EXPECT_EQ(lua.compare("#clicks", "1"), "ok");
}

// `set_width` writes the bare member, while `setWidth` also recomputes the hit rectangle.
TEST_F(ScriptScreen, SizeSettersAndMembersDifferOnTheHitRectangle)
{
    ASSERT_EQ(lua.run("e = K.ScreenEntity(); K.Screen_addChild(s, e)"), "");
    lua.expectAll({
        {"K.ScreenEntity_get_width(e)", "1"},
        {"K.ScreenEntity_get_processInputEvents(e)", "false"},
        {"K.ScreenEntity_getPositionMode(e)", "0"},
    });
    // Both calls pass 10, so the difference between `before` and `after` comes from the setter
    // alone. `before` is read after the second call and still says 1, so `getHitbox` gives a copy
    // and not a view.
    ASSERT_EQ(lua.run("K.ScreenEntity_set_width(e, 10); before = K.ScreenEntity_getHitbox(e)\n"
                      "K.ScreenEntity_setWidth(e, 10); after = K.ScreenEntity_getHitbox(e)"),
        "");
    // The rectangle is centred on the entity: x = -10 / 2 = -5 with width 10, and y = -1 / 2 =
    // -0.5 with the untouched height 1.
    lua.expectAll({
        {"K.Rectangle_get_w(before)", "1"},
        {"K.Rectangle_get_x(after)", "-5"},
        {"K.Rectangle_get_w(after)", "10"},
        {"K.Rectangle_get_y(after)", "-0.5"},
        {"K.Rectangle_get_h(after)", "1"},
        {"K.Screen_getLocalShaderOptions(s)", "nil"},
    });
    // A required boolean does not accept the number 1, even though Lua treats it as true in a
    // condition.
    EXPECT_NE(lua.errorOf("K.Screen_setNormalizedCoordinates(s, 1)").find("#2"), std::string::npos);
    // The size argument is left out here, and the next check shows that its default is 1.
    ASSERT_EQ(lua.run("K.Screen_setNormalizedCoordinates(s, true)"), "");
    EXPECT_EQ(lua.compare("K.Screen_getYCoordinateSize(s)", "1"), "ok");
}

// An image whose shape type a script changed has no rectangle left: setting its image
// coordinates sizes it, says so once, and it still draws (before, the first polygon of an
// empty mesh was read).
TEST_F(ScriptScreen, ImageCoordinatesOfAnImageWithoutItsRectangleOnlySizeIt)
{
    ASSERT_EQ(lua.run("image = K.ScreenImage(picture); K.Screen_addChild(s, image)\n"
                      "K.ScreenShape_setShapeType(image, 99)"),
        "");
    // Capturing starts right before the calls that should log and ends before the first check, so
    // that the output of a failing check is not swallowed.
    testing::internal::CaptureStderr();
    // The error is kept and checked later. A fatal assertion at this point would leave the test
    // with the capture still running.
    const std::string error = lua.run("K.ScreenImage_setImageCoordinates(image, 0, 0, 4, 6)\n"
                                      "K.ScreenShape_setShapeSize(image, 5, 7)");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "");
    EXPECT_NE(log.find("ScreenImage: no rectangle to place the image coordinates on"), std::string::npos) << log;
    // 5 and 7 come from the second call, which replaces the 4x6 size set together with the image
    // coordinates.
    lua.expectAll({{"K.ScreenEntity_get_width(image)", "5"}, {"K.ScreenEntity_get_height(image)", "7"}});
    draw();
}

// Checks constructors with arguments left out, and with arguments of the wrong type.
TEST_F(ScriptScreen, ConstructorOptionsTakeTheirDefaults)
{
    // `bare` omits both sizes and gets 0 for its width. `view` refers to the stroke colour inside
    // the shape, so writing through it must show when the colour is fetched anew.
    ASSERT_EQ(lua.run("bare = K.ScreenShape(1); sized = K.ScreenShape(1, 100, 50)\n"
                      "K.Screen_addChild(s, bare); K.Screen_addChild(s, sized)\n"
                      "view = K.ScreenShape_get_strokeColor(sized); K.Color_set_r(view, 0)"),
        "");
    lua.expectAll({
        {"K.ScreenEntity_getWidth(bare)", "0"},
        {"K.ScreenEntity_getWidth(sized)", "100"},
        {"K.ScreenEntity_getHeight(sized)", "50"},
        {"K.Color_get_r(K.ScreenShape_get_strokeColor(sized))", "0"},
    });
    // Each call has a wrong first argument: numbers where a text is needed, and an entity where a
    // number is.
    EXPECT_NE(lua.errorOf("K.ScreenLabel(5, 12)").find("#1"), std::string::npos);
    EXPECT_NE(lua.errorOf("K.ScreenMesh_ScreenMeshWithType(root)").find("#1"), std::string::npos);
    EXPECT_NE(lua.errorOf("K.ScreenImage(3)").find("#1"), std::string::npos);
}

// The root takes over the source's children beside it; deleting either side leaves the
// other's list sound, and the source's drag limits stay its own.
TEST_F(ScriptScreen, SetRootEntityListsTheSourceChildrenWithoutSharingOwnership)
{
    // `src` owns its three children before the screen is given it as root. The root that comes
    // back is another entity with the same children and position, so the script can delete `src`
    // by itself later on.
    ASSERT_EQ(lua.run("src = K.ScreenEntity(); K.Entity_set_ownsChildren(src, true)\n"
                      "kids = {K.ScreenEntity(), K.ScreenEntity(), K.ScreenEntity()}\n"
                      "for _, k in ipairs(kids) do K.Entity_addChild(src, k) end\n"
                      "K.ScreenEntity_setDragLimits(src, K.Rectangle(0, 0, 10, 10))\n"
                      "K.ScreenEntity_setPosition(src, 7, 8)\n"
                      "K.Screen_set_rootEntity(s, src)\n"
                      "again = K.Screen_get_rootEntity(s)"),
        "");
    lua.expectAll({
        {"K.Entity_getNumChildren(again)", "3"},
        {"K.Vector2_get_x(K.ScreenEntity_getPosition2D(again))", "7"},
    });
    // Being listed by the new root does not change a child's parent, which is still the source.
    EXPECT_EQ(lua.wordOf("K.Entity_getParentEntity(kids[1])"), lua.wordOf("src"));
    // The root dispatches to a copy of the source's listeners; the source's own list stays.
    ASSERT_EQ(lua.run("listen(src, 'copied')\n"
                      "K.Screen_set_rootEntity(s, src)\n"
                      "K.EventDispatcher_removeAllHandlers(src)\n"
                      "K.EventDispatcher_dispatchEventNoDelete(again, K.Event(), 1024)\n"
                      "K.EventDispatcher_dispatchEventNoDelete(src, K.Event(), 1024)"),
        "");
    // One entry means one dispatch arrived: the root's copy answered, and the emptied source
    // stayed silent. With a shared list the removal would have silenced both and the text would be
    // empty.
    EXPECT_EQ(lua.compare("table.concat(clicks, ',')", "'copied 1024'"), "ok");
    // Deleting a child must take it out of both lists. Each goes from 3 to 2, which also shows
    // that setting the same source twice did not list the children twice.
    ASSERT_EQ(lua.run("K.delete_ScreenEntity(kids[2])"), "");
    lua.expectAll({
        {"K.Entity_getNumChildren(again)", "2"},
        {"K.Entity_getNumChildren(src)", "2"},
    });
    // Both own the remaining two: each is deleted once, by whichever goes first.
    ASSERT_EQ(lua.run("K.delete_ScreenEntity(src)"), "");
    // The source deleted the two children it owned, and they left the root's list as they went.
    // Otherwise the walk over the root in TearDown would visit deleted entities.
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(again)", "0"), "ok");
}

// Each mouse call returns a new handle, even when the script ignores it.
TEST_F(ScriptScreen, MouseResultsAreFreedWithTheirHandles)
{
    // A thousand results are dropped at once. The first collection runs their finalizers, and the
    // second can free the handles themselves, since Lua keeps a finalized object until a later
    // cycle.
    ASSERT_EQ(lua.run("e = K.ScreenEntity(); K.Screen_addChild(s, e)\n"
                      "for i = 1, 1000 do K.ScreenEntity__onMouseMove(e, 0, 0, i, K.Vector2(0, 0)) end\n"
                      "collectgarbage(); collectgarbage()"),
        "");
    // Leaks would show under the leak checker at exit; the handle itself stays opaque.
    EXPECT_EQ(lua.compare("type(K.ScreenEntity__onMouseUp(e, 0, 0, 0, 1, K.Vector2(0, 0)))", "'userdata'"), "ok");
}

} // namespace
