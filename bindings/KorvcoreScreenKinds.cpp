/*
 * Lays out the script entries for the kinds of screen entity: shapes, images, labels, meshes,
 * lines, curves, sprites, sounds, sound listeners and entity instances. Member pointers and
 * constructor parameter types are turned into C functions at compile time, and the rows attach
 * those functions to the names scripts call. Two kinds need fallback values and take them from the
 * constants at the top; several others only mark their first argument as a file name.
 * KorvcoreRows.h has to be included before the arrays are defined, since its extern declarations
 * are what make these const arrays visible to other sources.
 */
#include "KorvBezierCurve.h"
#include "KorvColor.h"
#include "KorvLabel.h"
#include "KorvMesh.h"
#include "KorvObject.h"
#include "KorvScreenCurve.h"
#include "KorvScreenEntityInstance.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenLine.h"
#include "KorvScreenMesh.h"
#include "KorvScreenShape.h"
#include "KorvScreenSound.h"
#include "KorvScreenSoundListener.h"
#include "KorvScreenSprite.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvSound.h"
#include "KorvSpriteAnimation.h"
#include "KorvTexture.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// Only the int that selects the shape is required. A call with (1, 100.0, 50.0) constructs with
// (1, 100.0, 50.0, 0.0, 0.0), and a call with (1) passes 0.0 for all four doubles.
constexpr auto shapeDefaults = defaults(optional<1>(0.0), optional<2>(0.0), optional<3>(0.0), optional<4>(0.0));
// Text and the int after it are required; index 2 is the second String, which falls back to
// "sans". A call with ("Hi", 12) constructs with ("Hi", 12, "sans", 0, false). The scene kinds
// have a constant of the same name with other indices, and the unnamed namespace keeps the two
// apart, so neither can be moved into a shared header under this name.
constexpr auto labelDefaults = defaults(optional<2>("sans"), optional<3>(0), optional<4>(false));

} // namespace

// Stroke color and width each have two kinds of setter. The set rows store into the data member,
// while setStrokeColor and setStrokeWidth call methods; strokeEnabled has the member rows only.
// Work that belongs to a change of stroke therefore has to be considered for both routes, because
// a direct store does not pass through the method.
const luaL_Reg screenShapeRows[] = {
    {"ScreenShape", constructWith<ScreenShape, shapeDefaults, int, double, double, double, double>},
    {"ScreenShape_get_strokeEnabled", get<&ScreenShape::strokeEnabled>},
    {"ScreenShape_set_strokeEnabled", set<&ScreenShape::strokeEnabled>},
    {"ScreenShape_get_strokeColor", get<&ScreenShape::strokeColor>},
    {"ScreenShape_set_strokeColor", set<&ScreenShape::strokeColor>},
    {"ScreenShape_get_strokeWidth", get<&ScreenShape::strokeWidth>},
    {"ScreenShape_set_strokeWidth", set<&ScreenShape::strokeWidth>},
    {"ScreenShape_Render", method<&ScreenShape::Render>},
    {"ScreenShape_setStrokeColor", method<&ScreenShape::setStrokeColor>},
    {"ScreenShape_setStrokeWidth", method<&ScreenShape::setStrokeWidth>},
    {"ScreenShape_setGradient", method<&ScreenShape::setGradient>},
    {"ScreenShape_clearGradient", method<&ScreenShape::clearGradient>},
    {"ScreenShape_getShapeType", method<&ScreenShape::getShapeType>},
    {"ScreenShape_setShapeType", method<&ScreenShape::setShapeType>},
    {"ScreenShape_setShapeSize", method<&ScreenShape::setShapeSize>},
    {"ScreenShape_buildShapeMesh", method<&ScreenShape::buildShapeMesh>},
    {"ScreenShape_addShapePoint", method<&ScreenShape::addShapePoint>},
    {"delete_ScreenShape", destroy<ScreenShape>},
    {nullptr, nullptr},
};

// namesFile is passed on its own here, without defaults, because the constructor has a single
// argument and no fallback for it. Width and height have getters but no setters in this group.
const luaL_Reg screenImageRows[] = {
    {"ScreenImage", constructWith<ScreenImage, namesFile<0>, String>},
    {"ScreenImage_setImageCoordinates", method<&ScreenImage::setImageCoordinates>},
    {"ScreenImage_getImageWidth", method<&ScreenImage::getImageWidth>},
    {"ScreenImage_getImageHeight", method<&ScreenImage::getImageHeight>},
    {"delete_ScreenImage", destroy<ScreenImage>},
    {nullptr, nullptr},
};

// Text goes through setText and getText, not through data member rows, so the label's own method
// runs when a script changes the text. positionAtBaseline, in contrast, is written directly into
// its field.
const luaL_Reg screenLabelRows[] = {
    {"ScreenLabel", constructWith<ScreenLabel, labelDefaults, String, int, String, int, bool>},
    {"ScreenLabel_get_positionAtBaseline", get<&ScreenLabel::positionAtBaseline>},
    {"ScreenLabel_set_positionAtBaseline", set<&ScreenLabel::positionAtBaseline>},
    {"ScreenLabel_addDropShadow", method<&ScreenLabel::addDropShadow>},
    {"ScreenLabel_setText", method<&ScreenLabel::setText>},
    {"ScreenLabel_getText", method<&ScreenLabel::getText>},
    {"ScreenLabel_getLabel", method<&ScreenLabel::getLabel>},
    {"ScreenLabel_Render", method<&ScreenLabel::Render>},
    {"delete_ScreenLabel", destroy<ScreenLabel>},
    {nullptr, nullptr},
};

// loadTexture has more than one overload, so its bare address would be ambiguous as a template
// argument; the signature void(const String&) picks the one that takes a file name. The two
// ScreenMeshWith rows are called without an object and give scripts other ways to a screen mesh
// than loading a file. Writing ownsMesh changes the flag alone and does not touch the mesh.
const luaL_Reg screenMeshRows[] = {
    {"ScreenMesh", constructWith<ScreenMesh, namesFile<0>, String>},
    {"ScreenMesh_get_lineSmooth", get<&ScreenMesh::lineSmooth>},
    {"ScreenMesh_set_lineSmooth", set<&ScreenMesh::lineSmooth>},
    {"ScreenMesh_get_lineWidth", get<&ScreenMesh::lineWidth>},
    {"ScreenMesh_set_lineWidth", set<&ScreenMesh::lineWidth>},
    {"ScreenMesh_get_ownsMesh", get<&ScreenMesh::ownsMesh>},
    {"ScreenMesh_set_ownsMesh", set<&ScreenMesh::ownsMesh>},
    {"ScreenMesh_ScreenMeshWithType", function<&ScreenMesh::ScreenMeshWithType>},
    {"ScreenMesh_ScreenMeshWithMesh", function<&ScreenMesh::ScreenMeshWithMesh>},
    {"ScreenMesh_Render", method<&ScreenMesh::Render>},
    {"ScreenMesh_getMesh", method<&ScreenMesh::getMesh>},
    {"ScreenMesh_getTexture", method<&ScreenMesh::getTexture>},
    {"ScreenMesh_loadTexture", method<overload<void(const String&)>(&ScreenMesh::loadTexture), namesFile<0>>},
    {"ScreenMesh_setTexture", method<&ScreenMesh::setTexture>},
    {"ScreenMesh_updateHitBox", method<&ScreenMesh::updateHitBox>},
    {"delete_ScreenMesh", destroy<ScreenMesh>},
    {nullptr, nullptr},
};

// The constructor takes two points as Vector2 values, so a line made this way is given positions
// and not entities. ScreenLineBetweenEntities is the entry that starts from entities instead, and
// it is called without an object.
const luaL_Reg screenLineRows[] = {
    {"ScreenLine", construct<ScreenLine, Vector2, Vector2>},
    {"ScreenLine_setStart", method<&ScreenLine::setStart>},
    {"ScreenLine_setEnd", method<&ScreenLine::setEnd>},
    {"ScreenLine_ScreenLineBetweenEntities", function<&ScreenLine::ScreenLineBetweenEntities>},
    {"ScreenLine_Update", method<&ScreenLine::Update>},
    {"ScreenLine_Render", method<&ScreenLine::Render>},
    {"ScreenLine_setLineWidth", method<&ScreenLine::setLineWidth>},
    {"delete_ScreenLine", destroy<ScreenLine>},
    {nullptr, nullptr},
};

// Both the curve and the int are required. The curve is passed as a pointer, so the constructor is
// handed the script's own curve object.
const luaL_Reg screenCurveRows[] = {
    {"ScreenCurve", construct<ScreenCurve, BezierCurve*, int>},
    {"delete_ScreenCurve", destroy<ScreenCurve>},
    {nullptr, nullptr},
};

// Both places that take a file, the constructor and loadFromFile, carry the file name mark; an
// entry added for another file argument needs the mark too, since nothing else in the row tells
// the binder what the String means. playAnimation and showFrame take no defaults, so scripts pass
// their full argument lists.
const luaL_Reg screenSpriteRows[] = {
    {"ScreenSprite", constructWith<ScreenSprite, namesFile<0>, String>},
    {"ScreenSprite_addAnimation", method<&ScreenSprite::addAnimation>},
    {"ScreenSprite_showFrame", method<&ScreenSprite::showFrame>},
    {"ScreenSprite_playAnimation", method<&ScreenSprite::playAnimation>},
    {"ScreenSprite_Update", method<&ScreenSprite::Update>},
    {"ScreenSprite_setSpriteSize", method<&ScreenSprite::setSpriteSize>},
    {"ScreenSprite_getSpriteSize", method<&ScreenSprite::getSpriteSize>},
    {"ScreenSprite_getFileName", method<&ScreenSprite::getFileName>},
    {"ScreenSprite_recalculateSpriteDimensions", method<&ScreenSprite::recalculateSpriteDimensions>},
    {"ScreenSprite_loadFromFile", method<&ScreenSprite::loadFromFile, namesFile<0>>},
    {"ScreenSprite_Pause", method<&ScreenSprite::Pause>},
    {"ScreenSprite_getNumAnimations", method<&ScreenSprite::getNumAnimations>},
    {"ScreenSprite_getAnimationAtIndex", method<&ScreenSprite::getAnimationAtIndex>},
    {"ScreenSprite_getCurrentAnimation", method<&ScreenSprite::getCurrentAnimation>},
    {"ScreenSprite_updateSprite", method<&ScreenSprite::updateSprite>},
    {"delete_ScreenSprite", destroy<ScreenSprite>},
    {nullptr, nullptr},
};

// Takes the same String and two doubles as the scene version but has no trailing bool, so the bare
// file name mark is enough and no defaults constant is needed.
const luaL_Reg screenSoundRows[] = {
    {"ScreenSound", constructWith<ScreenSound, namesFile<0>, String, double, double>},
    {"ScreenSound_Update", method<&ScreenSound::Update>},
    {"ScreenSound_getSound", method<&ScreenSound::getSound>},
    {"delete_ScreenSound", destroy<ScreenSound>},
    {nullptr, nullptr},
};

const luaL_Reg screenSoundListenerRows[] = {
    {"ScreenSoundListener", construct<ScreenSoundListener>},
    {"ScreenSoundListener_Update", method<&ScreenSoundListener::Update>},
    {"delete_ScreenSoundListener", destroy<ScreenSoundListener>},
    {nullptr, nullptr},
};

// The constructor and loadFromFile both mark argument 0 as a file name. The parsing steps are rows
// of their own, so a script can call them apart from a full load.
const luaL_Reg screenEntityInstanceRows[] = {
    {"ScreenEntityInstance", constructWith<ScreenEntityInstance, namesFile<0>, String>},
    {"ScreenEntityInstance_parseObjectIntoCurve", method<&ScreenEntityInstance::parseObjectIntoCurve>},
    {"ScreenEntityInstance_applyScreenShape", method<&ScreenEntityInstance::applyScreenShape>},
    {"ScreenEntityInstance_loadObjectEntryIntoEntity", method<&ScreenEntityInstance::loadObjectEntryIntoEntity>},
    {"ScreenEntityInstance_loadFromFile", method<&ScreenEntityInstance::loadFromFile, namesFile<0>>},
    {"ScreenEntityInstance_getRootEntity", method<&ScreenEntityInstance::getRootEntity>},
    {"ScreenEntityInstance_getFileName", method<&ScreenEntityInstance::getFileName>},
    {"delete_ScreenEntityInstance", destroy<ScreenEntityInstance>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
