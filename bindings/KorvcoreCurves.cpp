/*
 * Gives Lua scripts the Bezier curve and the quaternion curve, which is built from four Bezier
 * curves. The code is one table of names and C functions; the binder templates make each function
 * from a constructor signature, a member pointer or a destructor, so there is no logic to follow
 * here.
 */
#include "KorvBezierCurve.h"
#include "KorvQuaternionCurve.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// `interpolate` is the one row that spells out its signature, `Quaternion(double, bool) const`: a
// bare pointer to an overloaded member would be ambiguous as a template argument. The pair of
// nulls must stay last, as a luaL_Reg array has no length and its reader stops there.
const luaL_Reg curveRows[] = {
    {"BezierCurve", construct<BezierCurve>},
    {"BezierCurve_addControlPoint", method<&BezierCurve::addControlPoint>},
    {"BezierCurve_addControlPoint2d", method<&BezierCurve::addControlPoint2d>},
    {"BezierCurve_addControlPoint2dWithHandles", method<&BezierCurve::addControlPoint2dWithHandles>},
    {"BezierCurve_addControlPoint3d", method<&BezierCurve::addControlPoint3d>},
    {"BezierCurve_addControlPoint3dWithHandles", method<&BezierCurve::addControlPoint3dWithHandles>},
    {"BezierCurve_clearControlPoints", method<&BezierCurve::clearControlPoints>},
    {"BezierCurve_getControlPoint", method<&BezierCurve::getControlPoint>},
    {"BezierCurve_getHeightAt", method<&BezierCurve::getHeightAt>},
    {"BezierCurve_getNumControlPoints", method<&BezierCurve::getNumControlPoints>},
    {"BezierCurve_getPointAt", method<&BezierCurve::getPointAt>},
    {"BezierCurve_getPointBetween", method<&BezierCurve::getPointBetween>},
    {"BezierCurve_rebuildBuffers", method<&BezierCurve::rebuildBuffers>},
    {"BezierCurve_recalculateDistances", method<&BezierCurve::recalculateDistances>},
    {"BezierCurve_removePoint", method<&BezierCurve::removePoint>},
    {"delete_BezierCurve", destroy<BezierCurve>},
    {"QuaternionCurve", construct<QuaternionCurve, BezierCurve*, BezierCurve*, BezierCurve*, BezierCurve*>},
    {"QuaternionCurve_generatePointsFromCurves", method<&QuaternionCurve::generatePointsFromCurves>},
    {"QuaternionCurve_interpolate", method<overload<Quaternion(double, bool) const>(&QuaternionCurve::interpolate)>},
    {"QuaternionCurve_recalcTangents", method<&QuaternionCurve::recalcTangents>},
    {"delete_QuaternionCurve", destroy<QuaternionCurve>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
