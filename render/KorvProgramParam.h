#pragma once

#include "KorvString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Korvid {

// The value types of shader parameters, named as descriptions write them.
enum ShaderParamType : int32_t {
    PARAM_UNKNOWN = 0,
    PARAM_NUMBER = 1,
    PARAM_VECTOR2 = 2,
    PARAM_VECTOR3 = 3,
    PARAM_COLOR = 4,
};

// One parameter that a shader description declares for a program. Copies share the
// value objects.
struct ProgramParam {
    String name;
    String typeName;
    String valueText;
    // Fed by the renderer rather than by the material.
    bool isAuto = false;
    int32_t autoID = 0;
    void* defaultData = nullptr;
    void* minData = nullptr;
    void* maxData = nullptr;
    int32_t paramType = PARAM_UNKNOWN;

    // "Number", "Vector2", "Vector3" or "Color", compared exactly; anything else is unknown.
    static int32_t paramTypeForName(const String& typeName);
    // The name of a known type as descriptions write it; empty for an unknown one.
    static const char* nameOfType(int32_t paramType);

    // Parses a value of the type from text: a Number is the leading decimal of the
    // text; a Vector2, Vector3 or Color needs exactly 2, 3 or 4 pieces between single
    // spaces, else it keeps (0, 0), (0, 0, 0) or opaque white and logs the count.
    // Null for an unknown type. Free the result with deleteValue.
    static void* createValue(int32_t paramType, const String& valueText);
    // The bytes a value of the type takes; 0 for an unknown type.
    static std::size_t valueSize(int32_t paramType);
    static void deleteValue(int32_t paramType, void* value);
    // The same value, freed when the last owner lets go.
    static std::shared_ptr<void> createSharedValue(int32_t paramType, const String& valueText);

    // The type and the parsed default of a declaration; minimum and maximum are kept for
    // Numbers only (null otherwise). The caller owns the three values.
    static void createParamData(int32_t* paramType, const String& typeName, const String& valueText,
        const String& minText, const String& maxText, void** defaultData, void** minData, void** maxData);
};

} // namespace Korvid
