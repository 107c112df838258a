#pragma once

#include "KorvFollowed.h"
#include "KorvObjectLife.h"
#include "KorvResource.h"
#include "KorvString.h"

#include <cstdint>
#include <vector>

namespace Korvid {

class KorvidShaderModule;

// The registry of resources, found by type and name, and the keeper of the
// archive search path: the archive layer is up from the manager's construction
// to its destruction, and archives and folders are mounted through it.
class ResourceManager : public ObjectLife {
public:
    // The texture that stands in for a missing one.
    static const char* const DEFAULT_TEXTURE_NAME;

    ResourceManager();
    virtual ~ResourceManager();

    // Appends an archive or folder to the end of the search path; false (with a
    // log line) when it cannot be mounted or is neither (see ReadableFile::mount).
    bool addArchive(const String& path);
    // Takes an archive or folder off the search path; false when it was not on it, or (with a
    // log line) when its path holds a zero byte.
    bool removeArchive(const String& path);

    // The manager takes ownership: it deletes the resource with itself. No null or duplicate
    // check. A resource deleted elsewhere first leaves the list.
    void addResource(Resource* resource);
    // Forgets every entry of the resource without deleting it, for owners that
    // delete a registered resource themselves; false when it was not registered.
    bool removeResource(Resource* resource);

    // The first resource registered with that type and exactly that name. A
    // missing texture falls back to the default texture; other types give null.
    Resource* getResource(int32_t type, const String& name) const;
    // Every resource of that type, in registration order.
    std::vector<Resource*> getResources(int32_t type) const;

    void addShaderModule(KorvidShaderModule* module);

    // Registers what a folder holds, each kind over the whole tree in turn: textures
    // (.png), shader programs (files a shader module accepts), shaders, cube maps and
    // materials (.mat descriptions), then fonts (.ttf, with the font manager). A folder whose
    // path holds a zero byte is refused with one log line.
    void addDirResource(const String& folder, bool recursive = true);
    void parseTextures(const String& folder, bool recursive, const String& prefix);
    void parsePrograms(const String& folder, bool recursive);
    void parseShaders(const String& folder, bool recursive);
    void parseCubemaps(const String& folder, bool recursive);
    void parseMaterials(const String& folder, bool recursive);
    void parseOthers(const String& folder, bool recursive);

    // Owned, and watched by resourceWatches.
    std::vector<Resource*> resources;
    // The hub's modules, which live as long as the hub.
    std::vector<KorvidShaderModule*> shaderModules;

private:
    Resource* findResource(int32_t type, const String& name) const;
    void deleteResources();
    void forgetResource(Resource* resource);

    Followed<&ResourceManager::forgetResource> resourceWatches{this};
};

} // namespace Korvid
