/*
 * Turns the type names and value texts of shader parameters into heap objects behind void
 * pointers. The numeric type is the only record of what such a pointer refers to, so a value must
 * be sized and deleted with the type it was created with. A new type needs an entry in the name
 * table, in the range checks and in each of the switches.
 */
#include "KorvProgramParam.h"

#include "KorvColor.h"
#include "KorvLogger.h"
#include "KorvVector2.h"
#include "KorvVector3.h"

#include <cstdlib>
#include <vector>

namespace Korvid {

namespace {

double numberFrom(const String& text)
{
    // Reading stops at the first character that does not fit a number, and text without a leading
    // number gives 0.
    return std::atof(text.c_str());
}

// The space-separated pieces of a vector or colour text, or none (with the log line)
// when there are not exactly `expected`.
std::vector<double> componentsFrom(const String& valueText, std::size_t expected, const char* typeName)
{
    // Only the number of pieces is checked: for a Vector3, "1 x 0" passes and reads as (1, 0, 0),
    // while "1 0" is logged and gives an empty list, which callers answer with their default.
    std::vector<String> pieces = valueText.split(" ");
    if (pieces.size() != expected) {
        Logger::log(
            "Error: A %s must have %zu values (%d provided)!\n", typeName, expected, static_cast<int>(pieces.size()));
        return {};
    }
    std::vector<double> components;
    for (const String& piece : pieces)
        components.push_back(numberFrom(piece));
    return components;
}

Vector2* vector2From(const String& valueText)
{
    std::vector<double> c = componentsFrom(valueText, 2, "Vector2");
    return c.empty() ? new Vector2(0, 0) : new Vector2(c[0], c[1]);
}

Vector3* vector3From(const String& valueText)
{
    std::vector<double> c = componentsFrom(valueText, 3, "Vector3");
    return c.empty() ? new Vector3(0, 0, 0) : new Vector3(c[0], c[1], c[2]);
}

Color* colorFrom(const String& valueText)
{
    std::vector<double> c = componentsFrom(valueText, 4, "Color");
    return c.empty() ? new Color(1.0, 1.0, 1.0, 1.0) : new Color(c[0], c[1], c[2], c[3]);
}

// The names of the known types, by type.
constexpr const char* kTypeNames[] = {"", "Number", "Vector2", "Vector3", "Color"};

} // namespace

int32_t ProgramParam::paramTypeForName(const String& typeName)
{
    // The type value is also the index into kTypeNames, so the table must keep the order of the
    // enum. The search starts after entry 0, so an empty name ends as unknown too.
    for (int32_t type = PARAM_NUMBER; type <= PARAM_COLOR; ++type) {
        if (typeName == String(kTypeNames[type]))
            return type;
    }
    return PARAM_UNKNOWN;
}

const char* ProgramParam::nameOfType(int32_t paramType)
{
    return paramType >= PARAM_NUMBER && paramType <= PARAM_COLOR ? kTypeNames[paramType] : "";
}

void* ProgramParam::createValue(int32_t paramType, const String& valueText)
{
    switch (paramType) {
    case PARAM_NUMBER:
        return new double(numberFrom(valueText));
    case PARAM_VECTOR2:
        return vector2From(valueText);
    case PARAM_VECTOR3:
        return vector3From(valueText);
    case PARAM_COLOR:
        return colorFrom(valueText);
    default:
        return nullptr;
    }
}

std::size_t ProgramParam::valueSize(int32_t paramType)
{
    switch (paramType) {
    case PARAM_NUMBER:
        return sizeof(double);
    case PARAM_VECTOR2:
        return sizeof(Vector2);
    case PARAM_VECTOR3:
        return sizeof(Vector3);
    case PARAM_COLOR:
        return sizeof(Color);
    default:
        return 0;
    }
}

void ProgramParam::deleteValue(int32_t paramType, void* value)
{
    // The cast back to the real type is needed because deleting through a void pointer is
    // undefined. An unknown type has nothing to free, as createValue returned null for it.
    switch (paramType) {
    case PARAM_NUMBER:
        delete static_cast<double*>(value);
        break;
    case PARAM_VECTOR2:
        delete static_cast<Vector2*>(value);
        break;
    case PARAM_VECTOR3:
        delete static_cast<Vector3*>(value);
        break;
    case PARAM_COLOR:
        delete static_cast<Color*>(value);
        break;
    default:
        break;
    }
}

std::shared_ptr<void> ProgramParam::createSharedValue(int32_t paramType, const String& valueText)
{
    // The deleter carries the type along, since the shared pointer itself knows only void. For an
    // unknown type it is handed null and does nothing.
    return std::shared_ptr<void>(
        createValue(paramType, valueText), [paramType](void* value) { deleteValue(paramType, value); });
}

void ProgramParam::createParamData(int32_t* paramType, const String& typeName, const String& valueText,
    const String& minText, const String& maxText, void** defaultData, void** minData, void** maxData)
{
    *paramType = paramTypeForName(typeName);
    *defaultData = createValue(*paramType, valueText);
    // The type had to be resolved first, as it decides how the default is parsed and whether
    // bounds exist. A "Number" with texts "0.5", "0" and "1" yields three separate doubles; a
    // "Color" yields one object and two nulls.
    bool isNumber = *paramType == PARAM_NUMBER;
    *minData = isNumber ? createValue(PARAM_NUMBER, minText) : nullptr;
    *maxData = isNumber ? createValue(PARAM_NUMBER, maxText) : nullptr;
}

} // namespace Korvid
