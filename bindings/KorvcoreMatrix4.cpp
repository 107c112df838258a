#include "KorvMatrix4.h"
#include "KorvScriptBinder.h"
#include "KorvScriptBytes.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

#include <vector>

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// The expansion along row 0 takes n! steps: larger matrices would never finish.
constexpr int MAX_DETERMINANT_ROWS = 8;

// The matrix comes as a byte buffer of n x n reals, row after row; the member reads it
// through row pointers made here.
int generalDeterminant(lua_State* L)
{
    checkHandle(L, 1, &scriptClass<ScriptBytes>);
    checkArgument<int>(L, 2);
    const int n = argument<int>(L, 2);
    luaL_argcheck(L, n <= MAX_DETERMINANT_ROWS, 2, "at most 8 rows");
    const std::size_t rowCount = n > 0 ? static_cast<std::size_t>(n) : 0;
    const DataPlace reals{DataPlace::Kind::Other, rowCount * rowCount * sizeof(double), alignof(double)};
    const auto* first = static_cast<const double*>(checkDataPlace(L, 1, reals));
    return guarded(L, [=](lua_State* L) {
        std::vector<const double*> rows(rowCount);
        for (std::size_t r = 0; r < rowCount; ++r)
            rows[r] = first + r * rowCount;
        return pushResult(L, Matrix4::generalDeterminant(rows.data(), n));
    });
}

} // namespace

const luaL_Reg matrix4Rows[] = {
    {"Matrix4", construct<Matrix4>},
    {"Matrix4_determinant", method<&Matrix4::determinant>},
    {"Matrix4_generalDeterminant", generalDeterminant},
    {"Matrix4_getEulerAngles", method<&Matrix4::getEulerAngles>},
    {"Matrix4_getPosition", method<&Matrix4::getPosition>},
    {"Matrix4_identity", method<&Matrix4::identity>},
    {"Matrix4_inverse", method<&Matrix4::inverse>},
    {"Matrix4_inverseAffine", method<&Matrix4::inverseAffine>},
    {"Matrix4_rotateVector", method<&Matrix4::rotateVector>},
    {"Matrix4_setPosition", method<&Matrix4::setPosition>},
    {"Matrix4_setScale", method<&Matrix4::setScale>},
    {"Matrix4_transpose", method<&Matrix4::transpose>},
    {"delete_Matrix4", destroy<Matrix4>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
