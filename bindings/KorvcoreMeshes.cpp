/*
 * Gives Lua scripts fonts, labels, meshes, polygons and vertices. Most rows bind members directly,
 * and the hand-written functions handle indexes, glyph data and a raw box. Text goes through a
 * GlyphData object that the script owns: `precacheGlyphs` fills it from a string, then
 * `computeStringBbox` measures it and `renderGlyphs` draws it, so the filling comes first. Polygon
 * functions test an index against the vertex count before they touch a vertex. The rows are split
 * over two tables, and Font itself is in the mesh table, not in the font table.
 */
#include "KorvEngineHeld.h"
#include "KorvFont.h"
#include "KorvFontManager.h"
#include "KorvIndexedEntry.h"
#include "KorvLabel.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvVertex.h"
#include "KorvVertexBuffer.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"
#include "OSBasics.h"

#include <cstring>

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// Reading past the end is no error for a script: it gets nil and can use that to end a loop.
// `removeVertex` treats the same index as an argument error.
int vertexAtIndex(lua_State* L)
{
    Polygon* self;
    unsigned int index;
    // `self` and `index` have no value until this call sets them, so they are used only after it
    // has returned true.
    if (!indexInRange<Polygon, &Polygon::getVertexCount>(L, self, index)) {
        lua_pushnil(L);
        return 1;
    }
    return pushResult(L, self->getVertex(index));
}

// Takes exactly five numbers after the polygon and passes back what the member returns.
int addVertex(lua_State* L)
{
    auto* self = fromWord<Polygon>(checkHandle(L, 1, &scriptClass<Polygon>)->word);
    // The loop covers arguments 2 to 6. If the last one is missing, the call ends here and the
    // polygon has gained no vertex.
    for (int i = 2; i <= 6; ++i)
        checkArgument<double>(L, i);
    return guarded(L, [self](lua_State* L) {
        return pushResult(L,
            self->addVertex(argument<double>(L, 2), argument<double>(L, 3), argument<double>(L, 4),
                argument<double>(L, 5), argument<double>(L, 6)));
    });
}

// Removing changes the polygon, so a bad index must not pass silently as it does in
// `vertexAtIndex`.
int removeVertex(lua_State* L)
{
    Polygon* self;
    unsigned int index;
    // luaL_argerror leaves the function by a jump, so the `return` is there for the compiler and
    // the lines below see a tested index alone.
    if (!indexInRange<Polygon, &Polygon::getVertexCount>(L, self, index))
        return luaL_argerror(L, 2, "no vertex at that index");
    return guarded(L, [self, index](lua_State*) {
        // The member takes an int. The cast comes after the range test, so the value is already
        // known to belong to an existing vertex.
        self->removeVertex(static_cast<int>(index));
        return 0;
    });
}

// Shared by the three label functions below, so that they refuse a first argument that is not a
// Label in the same way.
Label* labelAt(lua_State* L)
{
    return fromWord<Label>(checkHandle(L, 1, &scriptClass<Label>)->word);
}

// The position is a parameter because it differs: glyph data is argument 3 in `precacheGlyphs`,
// after the text, and argument 2 in the other two functions.
GlyphData* glyphDataAt(lua_State* L, int index)
{
    return fromWord<GlyphData>(checkHandle(L, index, &scriptClass<GlyphData>)->word);
}

// Lays the text out into the glyph data itself.
int precacheGlyphs(lua_State* L)
{
    Label* self = labelAt(L);
    checkArgument<String>(L, 2);
    GlyphData* data = glyphDataAt(L, 3);
    return guarded(L, [self, data](lua_State* L) {
        // The String is made here and not beside its check, because a Lua error raised by a later
        // check can jump over C++ destructors. By now both the text and the glyph data have
        // passed.
        self->precacheGlyphs(argument<String>(L, 2), *data);
        return 0;
    });
}

// Works on glyph data that `precacheGlyphs` has filled before. It takes no text, so a script that
// changes its string has to lay it out again first.
int renderGlyphs(lua_State* L)
{
    Label* self = labelAt(L);
    GlyphData* data = glyphDataAt(L, 2);
    return guarded(L, [self, data](lua_State*) {
        self->renderGlyphs(*data);
        return 0;
    });
}

// Writes the box into a byte buffer large enough for it.
int computeStringBbox(lua_State* L)
{
    Label* self = labelAt(L);
    GlyphData* data = glyphDataAt(L, 2);
    // The room is tested before anything is computed. FT_BBox has four FT_Pos fields, which are
    // longs: 32 bytes where a long has 8 bytes and 16 where it has 4, so a script cannot rely on
    // one fixed size.
    const ScriptBytes* box = checkBytes(L, 3, sizeof(FT_BBox), false);
    return guarded(L, [self, data, box](lua_State*) {
        // Computed in a local first, as the script's buffer is plain bytes and may start at an
        // address that does not suit an FT_BBox. The memcpy below works for any start.
        FT_BBox computed;
        self->computeStringBbox(*data, &computed);
        std::memcpy(box->data(), &computed, sizeof computed);
        return 0;
    });
}

// The field `loaded`, kept by the font behind accessors.
int fontLoaded(lua_State* L)
{
    lua_pushboolean(L, fromWord<Font>(checkHandle(L, 1, &scriptClass<Font>)->word)->isLoaded());
    return 1;
}

int setFontLoaded(lua_State* L)
{
    // Lua's idea of truth applies, with no type check: nil, `false` or a missing argument clears
    // the flag, while the number 0 sets it.
    fromWord<Font>(checkHandle(L, 1, &scriptClass<Font>)->word)->setLoaded(lua_toboolean(L, 2) != 0);
    return 0;
}

// Index 4 counts from zero and is the `bool` that ends the Label constructor's list. A constructor
// has no object in front, so in Lua this is argument 5.
constexpr auto labelDefaults = defaults(optional<4>(false));
// Both parameters of `calculateNormals` may be left out: the first is then true and the second
// 90.0. To give the second, a script has to fill the first as well.
constexpr auto normalDefaults = defaults(optional<0>(true), optional<1>(90.0));
// The fourth parameter. With the mesh as argument 1 it is argument 5 in Lua, one place later than
// the same index would be in a constructor.
constexpr auto cylinderDefaults = defaults(optional<3>(true));

} // namespace

// `registerFont` is marked `namesFile<1>`: its file name is the second parameter, where the other
// marked rows of these bindings have it first. A changed parameter order would need the mark
// changed too.
const luaL_Reg fontRows[] = {
    {"GlyphData", construct<GlyphData>},
    {"GlyphData_get_num_glyphs", get<&GlyphData::num_glyphs>},
    {"GlyphData_set_num_glyphs", set<&GlyphData::num_glyphs>},
    {"GlyphData_get_trailingAdvance", get<&GlyphData::trailingAdvance>},
    {"GlyphData_set_trailingAdvance", set<&GlyphData::trailingAdvance>},
    {"GlyphData_clearData", method<&GlyphData::clearData>},
    {"delete_GlyphData", destroy<GlyphData>},
    {"FontManager", construct<FontManager>},
    {"FontManager_registerFont", method<&FontManager::registerFont, namesFile<1>>},
    {"FontManager_getFontByName", method<&FontManager::getFontByName>},
    {"FontManager_getNumFonts", method<&FontManager::getNumFonts>},
    {"FontManager_getFontEntryByIndex", method<&FontManager::getFontEntryByIndex>},
    {"FontManager_getFontEntryByFontPath", method<&FontManager::getFontEntryByFontPath>},
    {"FontManager_removeFontEntry", method<&FontManager::removeFontEntry>},
    {"delete_FontManager", destroy<FontManager>},
    {nullptr, nullptr},
};

// `saveToFile` and `loadFromFile` are overloaded, and their rows pick different kinds of argument:
// saving takes a file name, loading takes an open OSFILE. A script that has just a name uses
// `loadMesh`. The rows for polygons, bone assignments and vertices at an index all go through a
// range test, by `atIndex` or by the functions above. `loaded` looks like a field to scripts, but
// its two rows call the accessors `isLoaded` and `setLoaded`.
const luaL_Reg meshRows[] = {
    {"Font", constructWith<Font, namesFile<0>, String>},
    {"Font_get_loaded", fontLoaded},
    {"Font_set_loaded", setFontLoaded},
    {"Font_getFace", viewMethod<&Font::getFace>},
    {"Font_isValid", method<&Font::isValid>},
    {"Font_setFontName", method<&Font::setFontName>},
    {"Font_getFontName", method<&Font::getFontName>},
    {"Font_getFontPath", method<&Font::getFontPath>},
    {"delete_Font", destroy<Font>},
    {"Label", constructWith<Label, labelDefaults, Font*, String, int, int, bool>},
    {"Label_setText", method<&Label::setText>},
    {"Label_getText", method<&Label::getText>},
    {"Label_getTextWidthForString", method<&Label::getTextWidthForString>},
    {"Label_getTextHeightForString", method<&Label::getTextHeightForString>},
    {"Label_getTextWidth", method<&Label::getTextWidth>},
    {"Label_getTextHeight", method<&Label::getTextHeight>},
    {"Label_computeStringBbox", computeStringBbox},
    {"Label_precacheGlyphs", precacheGlyphs},
    {"Label_renderGlyphs", renderGlyphs},
    {"Label_drawGlyphBitmap", method<&Label::drawGlyphBitmap>},
    {"Label_clearColors", method<&Label::clearColors>},
    {"Label_setColorForRange", method<&Label::setColorForRange>},
    {"Label_getColorForIndex", method<&Label::getColorForIndex>},
    {"Label_setFont", method<&Label::setFont>},
    {"Label_getFont", method<&Label::getFont>},
    {"Label_setSize", method<&Label::setSize>},
    {"Label_getSize", method<&Label::getSize>},
    {"Label_getAntialiasMode", method<&Label::getAntialiasMode>},
    {"Label_setAntialiasMode", method<&Label::setAntialiasMode>},
    {"Label_getBaselineAdjust", method<&Label::getBaselineAdjust>},
    {"delete_Label", destroy<Label>},
    {"Mesh", construct<Mesh, int>},
    {"Mesh_get_useVertexColors", get<&Mesh::useVertexColors>},
    {"Mesh_set_useVertexColors", set<&Mesh::useVertexColors>},
    {"Mesh_addPolygon", method<&Mesh::addPolygon>},
    {"Mesh_loadMesh", method<&Mesh::loadMesh, namesFile<0>>},
    {"Mesh_clearMesh", method<&Mesh::clearMesh>},
    {"Mesh_saveToFile", saveMethod<overload<bool(const String&) const>(&Mesh::saveToFile)>},
    {"Mesh_loadFromFile", method<overload<bool(OSFILE*)>(&Mesh::loadFromFile)>},
    {"Mesh_getPolygonCount", method<&Mesh::getPolygonCount>},
    {"Mesh_getVertexCount", method<&Mesh::getVertexCount>},
    {"Mesh_getPolygon", atIndex<Mesh, &Mesh::getPolygon, &Mesh::getPolygonCount>},
    {"Mesh_createPlane", method<&Mesh::createPlane>},
    {"Mesh_createVPlane", method<&Mesh::createVPlane>},
    {"Mesh_createTorus", method<&Mesh::createTorus>},
    {"Mesh_createBox", method<&Mesh::createBox>},
    {"Mesh_createSphere", method<&Mesh::createSphere>},
    {"Mesh_createCylinder", method<&Mesh::createCylinder, cylinderDefaults>},
    {"Mesh_createCone", method<&Mesh::createCone>},
    {"Mesh_recenterMesh", method<&Mesh::recenterMesh>},
    {"Mesh_useVertexNormals", method<&Mesh::useVertexNormals>},
    {"Mesh_setVertexBuffer", method<&Mesh::setVertexBuffer>},
    {"Mesh_getVertexBuffer", method<&Mesh::getVertexBuffer>},
    {"Mesh_getRadius", method<&Mesh::getRadius>},
    {"Mesh_calculateNormals", method<&Mesh::calculateNormals, normalDefaults>},
    {"Mesh_calculateTangents", method<&Mesh::calculateTangents>},
    {"Mesh_getConnectedFaces", method<&Mesh::getConnectedFaces>},
    {"Mesh_getMeshType", method<&Mesh::getMeshType>},
    {"Mesh_setMeshType", method<&Mesh::setMeshType>},
    {"Mesh_dirtyArray", method<&Mesh::dirtyArray>},
    {"Mesh_dirtyArrays", method<&Mesh::dirtyArrays>},
    {"Mesh_calculateBBox", method<&Mesh::calculateBBox>},
    {"Mesh_hasVertexBuffer", method<&Mesh::hasVertexBuffer>},
    {"delete_Mesh", destroy<Mesh>},
    {"Polygon", construct<Polygon>},
    {"Polygon_get_useVertexNormals", get<&Polygon::useVertexNormals>},
    {"Polygon_set_useVertexNormals", set<&Polygon::useVertexNormals>},
    {"Polygon_getVertexCount", method<&Polygon::getVertexCount>},
    {"Polygon_getVertex", vertexAtIndex},
    {"Polygon_addVertex", addVertex},
    {"Polygon_removeVertex", removeVertex},
    {"Polygon_calculateNormal", method<&Polygon::calculateNormal>},
    {"Polygon_calculateTangent", method<&Polygon::calculateTangent>},
    {"Polygon_getFaceNormal", method<&Polygon::getFaceNormal>},
    {"Polygon_getFaceTangent", method<&Polygon::getFaceTangent>},
    {"Polygon_getBounds2D", method<&Polygon::getBounds2D>},
    {"Polygon_setNormal", method<&Polygon::setNormal>},
    {"Polygon_flipUVY", method<&Polygon::flipUVY>},
    {"delete_Polygon", destroy<Polygon>},
    {"Vertex", construct<Vertex>},
    {"Vertex_get_restNormal", get<&Vertex::restNormal>},
    {"Vertex_set_restNormal", set<&Vertex::restNormal>},
    {"Vertex_get_restPosition", get<&Vertex::restPosition>},
    {"Vertex_set_restPosition", set<&Vertex::restPosition>},
    {"Vertex_get_normal", get<&Vertex::normal>},
    {"Vertex_set_normal", set<&Vertex::normal>},
    {"Vertex_get_tangent", get<&Vertex::tangent>},
    {"Vertex_set_tangent", set<&Vertex::tangent>},
    {"Vertex_get_vertexColor", get<&Vertex::vertexColor>},
    {"Vertex_set_vertexColor", set<&Vertex::vertexColor>},
    {"Vertex_get_texCoord", get<&Vertex::texCoord>},
    {"Vertex_set_texCoord", set<&Vertex::texCoord>},
    {"Vertex_get_useVertexColor", get<&Vertex::useVertexColor>},
    {"Vertex_set_useVertexColor", set<&Vertex::useVertexColor>},
    {"Vertex_addBoneAssignment", method<&Vertex::addBoneAssignment>},
    {"Vertex_getNumBoneAssignments", method<&Vertex::getNumBoneAssignments>},
    {"Vertex_getBoneAssignment", atIndex<Vertex, &Vertex::getBoneAssignment, &Vertex::getNumBoneAssignments>},
    {"Vertex_normalizeWeights", method<&Vertex::normalizeWeights>},
    {"Vertex_getTexCoord", method<&Vertex::getTexCoord>},
    {"Vertex_setTexCoord", method<&Vertex::setTexCoord>},
    {"Vertex_setNormal", method<&Vertex::setNormal>},
    {"delete_Vertex", destroy<Vertex>},
    {"VertexBuffer", construct<VertexBuffer>},
    {"VertexBuffer_get_verticesPerFace", get<&VertexBuffer::verticesPerFace>},
    {"VertexBuffer_set_verticesPerFace", set<&VertexBuffer::verticesPerFace>},
    {"VertexBuffer_get_meshType", get<&VertexBuffer::meshType>},
    {"VertexBuffer_set_meshType", set<&VertexBuffer::meshType>},
    {"VertexBuffer_getVertexCount", method<&VertexBuffer::getVertexCount>},
    {"delete_VertexBuffer", destroy<VertexBuffer>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
