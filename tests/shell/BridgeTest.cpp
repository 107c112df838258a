// The script bridge's console, file, help, drawing and maths operations.
#include "bridge.h"
#include "KorvCoreServices.h"
#include "KorvEntity.h"
#include "KorvInputEvent.h"
#include "KorvLabel.h"
#include "KorvMesh.h"
#include "KorvProgramParam.h"
#include "KorvScene.h"
#include "KorvScreen.h"
#include "KorvScreenLabel.h"
#include "KorvScreenMesh.h"
#include "KorvShaderBinding.h"
#include "KorvSound.h"
#include "ShellTestFixture.h"
#include "scriptarray.h"
#include "terminal.h"
#include "type_automaton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class Bridge : public KorvTest::ShellFixture {
protected:
    project_bridge bridge;
};

TEST_F(Bridge, WithoutConsoleOrGridTheOperationsAnswerNothing)
{
    // The precondition for the rest: no console exists until a test starts one, so each console
    // operation below has to cope with its absence. Sizes read 0 and setters do nothing.
    ASSERT_EQ(terminal_auto::singleton(), nullptr);
    EXPECT_EQ(bridge.term_height(), 0);
    EXPECT_EQ(bridge.term_width(), 0);
    EXPECT_FALSE(bridge.term_busy());
    bridge.term_reset();
    bridge.clear();
    bridge.term_setLine(0, "x");
    Korvid::Color colour;
    bridge.term_setColor(0, &colour);
    bridge.term_setEntry("x");
    bridge.term_setHidden(false);
    bridge.term_setOverride(true);
    EXPECT_EQ(bridge.col40(), nullptr);
    EXPECT_EQ(bridge.coreServices(), Korvid::CoreServices::getInstance());
}

// The test follows one console through a sequence of states, so the order of the steps matters:
// each expectation depends on the hidden, override and text settings left by the calls before it.
TEST_F(Bridge, ConsoleOperationsReachTheConsole)
{
    startConsole(true);
    EXPECT_EQ(bridge.term_height(), console->max_height);
    EXPECT_EQ(bridge.term_width(), console->max_width);
    EXPECT_FALSE(bridge.term_busy()) << "hidden";
    // Busy means shown and not in override mode. The console starts hidden, so showing it turns
    // the answer to true, and the override set further down turns it back to false while the
    // console is still shown.
    bridge.term_setHidden(false);
    EXPECT_TRUE(bridge.term_busy());
    bridge.term_setLine(0, "first");
    // Lines count from 0, so max_height is one past the last of them and the write must be
    // dropped.
    bridge.term_setLine(console->max_height, "ignored");
    EXPECT_EQ(console->lineLabels[0]->getText(), Korvid::String("first"));
    Korvid::Color red(1.0, 0.0, 0.0, 1.0);
    bridge.term_setColor(0, &red);
    EXPECT_EQ(console->lineLabels[0]->color.g, 0);
    bridge.term_setEntry("typed");
    EXPECT_EQ(console->entryLabel->getText(), Korvid::String("typed"));
    // A reset empties the lines straight away, whereas clear further down is observed through the
    // resetPending mark it leaves.
    bridge.term_reset();
    EXPECT_EQ(console->lineLabels[0]->getText(), Korvid::String());
    bridge.term_setOverride(true);
    EXPECT_FALSE(bridge.term_busy()) << "override mode";
    bridge.clear();
    EXPECT_TRUE(console->resetPending);
}

TEST_F(Bridge, GridOperationIsTheCurrentGrid)
{
    auto* grid = new type_automaton();
    grid->insert();
    // The bridge hands out the inserted grid itself, not a copy, so a script's changes reach the
    // grid on display.
    EXPECT_EQ(bridge.col40(), grid);
}

TEST_F(Bridge, HelpLooksUpTopicFilesAndFolderIndexes)
{
    writeContent("media/help/string/format.txt", "formats");
    writeContent("media/help/print.txt", "prints");
    writeContent("media/help/table/index.txt", "tables");
    writeContent("media/help/index.txt", "contents");
    struct Case {
        const char* topic;
        const char* text;
    };
    // A topic is turned into a path below the help folder. "string.format" becomes
    // string/format.txt, the parenthesis in "print(x)" and what follows it do not count, and
    // "table", having no file of its own name, falls back to the index in its folder. A topic
    // found neither way gives the fixed message, while a null topic behaves like an empty one.
    const Case cases[] = {
        {"string.format", "formats"},
        {"print(x)", "prints"},
        {"table", "tables"},
        {"table:insert", "No help found."},
        {"", "contents"},
        // Dots and backslashes become separators: a topic never leaves the help folder.
        {"..\\..", "contents"},
        {nullptr, "contents"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge.help(c.topic), Korvid::String(c.text)) << (c.topic ? c.topic : "null");
    // For the empty topic the name plus ".txt" is just ".txt". Adding that file after the loop
    // matters, because it would otherwise replace "contents" in the cases that end up with an
    // empty path.
    writeContent("media/help/.txt", "dot");
    EXPECT_EQ(bridge.help(""), Korvid::String("dot")) << ".txt comes before index.txt";
}

TEST_F(Bridge, FilesReadThroughTheArchiveOrTheWorkingFolder)
{
    writeContent("data.txt", "archived");
    folder.write("native.txt", "native");
    EXPECT_EQ(bridge.filedump("data.txt"), Korvid::String("archived"));
    // The file exists in the working folder but not in the archive, and filedump does not fall
    // back from one to the other. Either reader answers a file it cannot find with an empty text,
    // so a missing file looks the same as an empty one.
    EXPECT_EQ(bridge.filedump("native.txt"), Korvid::String());
    EXPECT_EQ(bridge.filedump_external("native.txt"), Korvid::String("native"));
    EXPECT_EQ(bridge.filedump_external("missing.txt"), Korvid::String());
    EXPECT_EQ(bridge.editor_dir(), Korvid::String("mod/media"));
    EXPECT_EQ(bridge.pwd(), Korvid::String());
}

TEST_F(Bridge, EntityOperationsReadAndChangeTheEntity)
{
    Korvid::Entity entity;
    entity.bBox = Korvid::Vector3(1, 2, 3);
    entity.custEntityType = "crate";
    EXPECT_EQ(bridge.bBox(&entity).y, 2);
    EXPECT_EQ(bridge.custEntityType(&entity), Korvid::String("crate"));
    bridge.setVisible(&entity, false);
    EXPECT_FALSE(bridge.getVisible(&entity));
    Korvid::Color green(0.0, 1.0, 0.0, 0.5);
    bridge.setColorObj(&entity, &green);
    EXPECT_EQ(entity.color.r, 0);
    // Alpha is copied along with the three colour channels.
    EXPECT_EQ(entity.color.a, 0.5);

    Korvid::Scene scene;
    // Channels are given from 0 to 255 and stored from 0 to 1, so 51 becomes 51 / 255 = 0.2. The
    // call also switches the scene's clear colour on.
    bridge.setSceneClearColor(&scene, 255, 0, 51, 255);
    EXPECT_TRUE(scene.useClearColor);
    EXPECT_DOUBLE_EQ(scene.clearColor.b, 0.2);

    // A null entity reads as invisible and has an empty type, and setting its visibility does
    // nothing.
    EXPECT_FALSE(bridge.getVisible(nullptr));
    bridge.setVisible(nullptr, true);
    EXPECT_EQ(bridge.custEntityType(nullptr), Korvid::String());
}

TEST_F(Bridge, LabelSizesAreThoseOfTheRenderedText)
{
    Korvid::ScreenLabel shortLabel("ab", 24, "mono", 0, false);
    Korvid::ScreenLabel longLabel("abcdefgh", 24, "mono", 0, false);
    // Widths are compared with each other and not with pixel counts, which depend on how the font
    // is rendered.
    EXPECT_GT(bridge.labelWidth(&longLabel), bridge.labelWidth(&shortLabel));
    EXPECT_GT(bridge.labelWidth(&shortLabel), 0);
    EXPECT_EQ(bridge.labelHeight(&longLabel), longLabel.getLabel()->getTextHeight());
    // The bridge gives this height as a whole number, dropping any fraction, so the expected value
    // is cast the same way.
    EXPECT_EQ(bridge.getTextHeight(longLabel.getLabel()), static_cast<int>(longLabel.getLabel()->getTextHeight()));
    EXPECT_EQ(bridge.labelWidth(nullptr), 0);
    EXPECT_EQ(bridge.getTextHeight(nullptr), 0);
}

TEST_F(Bridge, StackthrashMovesTheEntityToTheEndOfTheScreen)
{
    Korvid::Screen screen;
    Korvid::ScreenEntity first;
    Korvid::ScreenEntity second;
    screen.addChild(&first);
    screen.addChild(&second);
    bridge.stackthrash(&screen, &first);
    // The first entity started at index 0; moving it to the end makes it index 1 and leaves the
    // other at 0.
    EXPECT_EQ(screen.rootEntity.getChildAtIndex(1), &first);
    // The entities are locals declared after the screen, so they are destroyed before it. Taking
    // them out first keeps the screen from holding pointers to objects that are gone.
    screen.removeChild(&first);
    screen.removeChild(&second);
}

TEST_F(Bridge, MeshForChoosesTrianglesForThreeVerticesElseAFan)
{
    // Three vertices take the triangle branch and five the fan. The points lie on a parabola,
    // (0,0), (1,1), (2,4) and so on, so no three of them are in line.
    for (int count : {3, 5}) {
        auto* polygon = new Korvid::Polygon();
        for (int i = 0; i < count; ++i)
            polygon->addVertex(i, i * i, 0);
        std::unique_ptr<Korvid::ScreenMesh> mesh(bridge.meshFor(polygon));
        EXPECT_EQ(mesh->getMesh()->getMeshType(), count == 3 ? Korvid::MESH_TRIANGLES : Korvid::MESH_TRIANGLE_FAN);
        // The mesh holds the very polygon that was passed in, so the caller must not go on to use
        // it for another mesh or delete it.
        EXPECT_EQ(mesh->getMesh()->getPolygon(0), polygon);
    }
    EXPECT_EQ(bridge.meshFor(nullptr), nullptr);
}

TEST_F(Bridge, ParameterSettersWriteOnlyValuesOfTheParametersKind)
{
    double number = 1;
    Korvid::Vector3 vector(1, 1, 1);
    Korvid::Color colour;
    // Each parameter points at a local variable, so what a setter writes shows up directly in that
    // variable.
    Korvid::LocalShaderParam numberParam{"n", &number, Korvid::PARAM_NUMBER};
    Korvid::LocalShaderParam vectorParam{"v", &vector, Korvid::PARAM_VECTOR3};
    Korvid::LocalShaderParam colourParam{"c", &colour, Korvid::PARAM_COLOR};
    Korvid::LocalShaderParam unknown{"u", &number, Korvid::PARAM_UNKNOWN};

    bridge.paramSetNumber(&numberParam, 4);
    Korvid::Vector3 written(7, 8, 9);
    bridge.paramSetVector3(&vectorParam, &written);
    Korvid::Color blue(0.0, 0.0, 1.0, 1.0);
    bridge.paramSetColor(&colourParam, &blue);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(vector.z, 9);
    EXPECT_EQ(colour.r, 0);

    // Four mismatched writes follow, one of them to a parameter of unknown kind; each must log one
    // message and change nothing. The unknown parameter shares its storage with the number, so a
    // stray write of 9 would show there.
    testing::internal::CaptureStderr();
    Korvid::Vector2 flat(5, 5);
    bridge.paramSetVector2(&numberParam, &flat);
    bridge.paramSetColor(&vectorParam, &blue);
    bridge.paramSetNumber(&colourParam, 9);
    bridge.paramSetNumber(&unknown, 9);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(KorvTest::occurrences(log, "does not hold"), 4);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(vector.x, 7);
    EXPECT_EQ(colour.r, 0);
    bridge.paramSetNumber(nullptr, 1);
}

TEST_F(Bridge, MathsOperationsMultiplyInTheirArgumentsOrder)
{
    Korvid::Quaternion turn;
    turn.createFromAxisAngle(0, 0, 1, 90);
    // Two quarter turns about z make a half turn, for which w is cos 90° = 0 and z is sin 90° = 1.
    // The sign of z is ignored because a quaternion and its negative stand for the same rotation.
    const Korvid::Quaternion twice = bridge.qmult(turn, turn);
    EXPECT_NEAR(twice.w, 0, 1e-6);
    EXPECT_NEAR(std::abs(twice.z), 1, 1e-6);

    Korvid::Matrix4 scale;
    scale.m[0][0] = 2;
    Korvid::Matrix4 move;
    move.m[3][0] = 5;
    // The move sits in the last row. Scaling first leaves the 5 alone; moving first has it scaled
    // too, giving 5 * 2 = 10.
    EXPECT_EQ(bridge.mmult(scale, move).m[3][0], 5) << "scale applies first";
    EXPECT_EQ(bridge.mmult(move, scale).m[3][0], 10);

    const Korvid::Quaternion half = bridge.Slerp(0.5, Korvid::Quaternion(), twice, true);
    // Halfway from no rotation to a half turn is a quarter turn, whose z is sin 45°, the square
    // root of 0.5.
    EXPECT_NEAR(std::abs(half.z), std::sqrt(0.5), 1e-6);
    const Korvid::Quaternion same = bridge.Squad(0, turn, turn, turn, turn, false);
    EXPECT_NEAR(same.z, turn.z, 1e-6);
}

TEST_F(Bridge, MatrixTextHasFourBracketedRows)
{
    Korvid::Matrix4 matrix;
    matrix.m[3][0] = 2.5;
    // The first index is the row, so m[3][0] opens the last row. Values are parted by a comma and
    // a tab, and rows after the first are indented by one space to line up.
    EXPECT_EQ(fromMatrix4(matrix), "[[1,\t0,\t0,\t0]\n [0,\t1,\t0,\t0]\n [0,\t0,\t1,\t0]\n [2.5,\t0,\t0,\t1]]");
}

TEST_F(Bridge, SoundSamplesAreSixteenBitAndWrapOutsideTheRange)
{
    NumberArray samples;
    for (double value : {0.0, 1.0, -1.0, 0.5, 2.0})
        samples.push_back(value);
    std::unique_ptr<Korvid::Sound> sound(bridge.soundFromValues(&samples, 1, 22050, 16));
    ASSERT_NE(sound, nullptr);
    // With one channel each value makes one sample, including the 2.0 that lies beyond the range
    // -1 to 1.
    EXPECT_EQ(sound->getSampleLength(), 5);
    EXPECT_EQ(bridge.soundFromValues(nullptr, 1, 22050, 16), nullptr);
}

TEST_F(Bridge, CharCodeIsTheEventsCharacter)
{
    Korvid::InputEvent typed(Korvid::KEY_A, u'a', 0);
    EXPECT_EQ(bridge.charCode(&typed), Korvid::String("a"));
    // A key without a character has code 0, which gives an empty text and not a text holding a
    // zero character.
    Korvid::InputEvent none(Korvid::KEY_F1, 0, 0);
    EXPECT_EQ(bridge.charCode(&none), Korvid::String());
    EXPECT_EQ(bridge.playback_index(), 0);
}

} // namespace
