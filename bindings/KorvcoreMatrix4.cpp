#include "KorvMatrix4.h"
#include "KorvScriptBinder.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

const luaL_Reg matrix4Rows[] = {
    {"Matrix4", construct<Matrix4>},
    {"Matrix4_determinant", method<&Matrix4::determinant>},
    {"Matrix4_generalDeterminant", function<&Matrix4::generalDeterminant>},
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
