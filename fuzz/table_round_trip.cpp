// Script tables made from the input, converted into an object tree, written as XML (the text a
// script gets from saveTableIntoXml, or the file saveTableIntoFile writes), read back and
// converted into a table again: anything but the same table is a fault.
#include "KorvFuzz.h"
#include "KorvObject.h"
#include "loadmeter.h"
#include "luatable.h"

#include <lua.hpp>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace Korvid;

namespace {

// Reads the input as a program that builds a table: each byte an operation, some taking the
// bytes after them.
class TableMaker {
public:
    TableMaker(lua_State* L, const KorvFuzz::Bytes& input)
        : L(L)
        , input(input)
    {
    }

    // Pushes the table the input makes.
    void pushTable(int depth)
    {
        lua_createtable(L, 0, 0);
        while (position < input.size() && lua_gettop(L) < 200) {
            const unsigned char operation = next();
            if (operation % 16 == 0 || depth > 20)
                return;
            if (operation % 16 == 1) {
                // An item appended to the list part.
                pushValue(depth);
                lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
                continue;
            }
            pushValue(depth);
            pushValue(depth);
            // Keys of other types than strings and numbers are left out of a saved table.
            const int keyType = lua_type(L, -2);
            const bool savedKey =
                keyType == LUA_TSTRING || (keyType == LUA_TNUMBER && !std::isnan(lua_tonumber(L, -2)));
            if (savedKey)
                lua_rawset(L, -3);
            else
                lua_pop(L, 2);
        }
    }

private:
    unsigned char next() { return position < input.size() ? static_cast<unsigned char>(input[position++]) : 0; }

    void pushValue(int depth)
    {
        const unsigned char kind = next() % 6;
        if (kind == 0) {
            const size_t length = std::min<size_t>(next() % 48, input.size() - position);
            lua_pushlstring(L, input.data() + position, length);
            position += length;
        } else if (kind == 1) {
            double number = 0;
            const size_t length = std::min(sizeof number, input.size() - position);
            std::memcpy(&number, input.data() + position, length);
            position += length;
            lua_pushnumber(L, number);
        } else if (kind == 2) {
            lua_pushnumber(L, static_cast<signed char>(next()));
        } else if (kind == 3) {
            lua_pushboolean(L, next() & 1);
        } else if (kind == 4) {
            pushTable(depth + 1);
        } else {
            lua_pushliteral(L, "");
        }
    }

    lua_State* L;
    const KorvFuzz::Bytes& input;
    size_t position = 0;
};

bool sameNumber(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Whether the values at the two indexes are equal all the way down.
bool same(lua_State* L, int a, int b)
{
    if (lua_type(L, a) != lua_type(L, b))
        return false;
    if (lua_type(L, a) == LUA_TNUMBER)
        return sameNumber(lua_tonumber(L, a), lua_tonumber(L, b));
    if (lua_type(L, a) != LUA_TTABLE)
        return lua_rawequal(L, a, b) != 0;
    for (int round = 0; round < 2; ++round) {
        const int from = round == 0 ? a : b;
        const int other = round == 0 ? b : a;
        lua_pushnil(L);
        while (lua_next(L, from) != 0) {
            lua_pushvalue(L, -2);
            lua_rawget(L, other);
            const bool equal = same(L, lua_gettop(L) - 1, lua_gettop(L));
            lua_pop(L, 2);
            if (!equal) {
                lua_pop(L, 1);
                return false;
            }
        }
    }
    return true;
}

// The tree written as the input's first byte chooses and read back into `back`.
bool writtenAndRead(const Object& tree, Object& back, bool asFile)
{
    if (asFile) {
        const std::string path = KorvFuzz::inputFile("", "table.xml");
        return tree.saveToXML(path) && back.loadFromXML(path);
    }
    TiXmlDocument document;
    tree.writeElements(document);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return back.loadFromXMLString(printer.Str());
}

} // namespace

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    return {
        Bytes("\x02\x00\x05name\x01\x00\x03two\x00", 15),
        Bytes("\x01\x02\x07\x01\x01\x40\x09\x21\xfb\x54\x44\x2d\x18\x00", 14),
        Bytes("\x03\x04\x03\x00\x04\x00\x03 x \x00\x04\x01\x00", 13),
    };
}

void KorvFuzz::read(const Bytes& input)
{
    lua_State* L = luaL_newstate();
    // Room for the tables' nesting (at most 200 slots) and the comparison's.
    lua_checkstack(L, 400);
    TableMaker(L, input).pushTable(1);
    Object tree;
    Object back;
    const bool converted = pop_objectEntry(L, &tree.root) == 0;
    lua_settop(L, 0);
    TableMaker(L, input).pushTable(1);
    const bool read = converted && writtenAndRead(tree, back, !input.empty() && input[0] & 0x80);
    LoadMeter meter;
    const bool equal = read && push_objectentry(L, &back.root, &meter) == 0 && same(L, 1, 2);
    tree.root.Clear();
    back.root.Clear();
    lua_close(L);
    if (!equal)
        std::abort();
}
