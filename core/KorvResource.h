/*
 * Holds the type and name that the resource manager compares in a lookup, and a path that it does
 * not compare. The type is given at construction and has no public setter, while name and path are
 * set afterwards by whoever registers the resource.
 */
#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"

#include <cstdint>

namespace Korvid {

// A loadable asset of the renderer that other code finds by type and name.
class Resource : public ObjectLife {
public:
    enum ResourceType : int32_t {
        RESOURCE_TEXTURE = 0,
        RESOURCE_MATERIAL = 1,
        RESOURCE_SHADER = 2,
        RESOURCE_PROGRAM = 3,
        RESOURCE_CUBEMAP = 6
    };

    explicit Resource(int32_t type);
    virtual ~Resource();

    int32_t getResourceType() const { return resourceType; }

    const String& getResourceName() const { return resourceName; }
    void setResourceName(const String& name) { resourceName = name; }

    const String& getResourcePath() const { return resourcePath; }
    void setResourcePath(const String& path) { resourcePath = path; }

protected:
    int32_t resourceType;
    String resourcePath;
    String resourceName;
};

} // namespace Korvid
