/*
 * Keeps resources in one list in registration order and answers lookups by walking it. Adding a
 * resource also watches it, so that one deleted elsewhere drops out of the list. The archive layer
 * is shared by all managers through a count, and the last manager to go shuts it down.
 */
#include "KorvResourceManager.h"

#include "KorvArchivedPath.h"
#include "KorvFileName.h"
#include "KorvLogger.h"
#include "KorvObjectLife.h"
#include "KorvReadableFile.h"

#include <physfs.h>

#include <algorithm>
#include <cstdio>

namespace Korvid {

const char* const ResourceManager::DEFAULT_TEXTURE_NAME = "default/default.png";

namespace {

const char* archiveLayerError()
{
    return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

// The archive layer is process-wide: started by the first manager, shut down with the last.
int archiveLayerUsers = 0;

} // namespace

ResourceManager::ResourceManager()
{
    // The count rises even when the start fails, which keeps it in step with the destructors.
    if (archiveLayerUsers++ == 0 && !ArchivedPath::startLayer()) {
        Logger::log("Error initialising the archive layer... %s\n", archiveLayerError());
    }
}

ResourceManager::~ResourceManager()
{
    announceEnd();
    printf("Shutting down resource manager...\n");
    if (--archiveLayerUsers == 0)
        PHYSFS_deinit();
    // The archive layer may already be down at this point, so a resource's destructor must not
    // read from it.
    deleteResources();
}

void ResourceManager::deleteResources()
{
    // One at a time, every entry of it first: a resource may stand in the list more than once,
    // and deleting one may delete others, which then leave the list.
    while (!resources.empty()) {
        Resource* resource = resources.back();
        // Removing first also ends the watch, so the delete does not call back into the list.
        removeResource(resource);
        delete resource;
    }
}

bool ResourceManager::addArchive(const String& path)
{
    if (!ReadableFile::mount(path.getSTLString(), nullptr, true)) {
        Logger::log("Error adding archive to resource manager... %s\n", archiveLayerError());
        return false;
    }
    Logger::log("Added archive: %s\n", path.c_str());
    return true;
}

bool ResourceManager::removeArchive(const String& path)
{
    // PHYSFS_unmount takes a C string, which would end at a zero byte and could name another
    // mount, so the path is checked first.
    return FileName::namesAFile(path.getSTLString(), "unmount") && PHYSFS_unmount(path.c_str()) != 0;
}

void ResourceManager::addResource(Resource* resource)
{
    resources.push_back(resource);
    resourceWatches.watch(resource);
}

bool ResourceManager::removeResource(Resource* resource)
{
    resourceWatches.unwatch(resource);
    // Drops all copies at once: removing A from A, B, A leaves B and returns true.
    const auto firstRemoved = std::remove(resources.begin(), resources.end(), resource);
    const bool found = firstRemoved != resources.end();
    resources.erase(firstRemoved, resources.end());
    return found;
}

// Run by the watch when a resource is deleted elsewhere. It only compares the pointer and must not
// follow it, since the object is already ending.
void ResourceManager::forgetResource(Resource* resource)
{
    resources.erase(std::remove(resources.begin(), resources.end(), resource), resources.end());
}

Resource* ResourceManager::findResource(int32_t type, const String& name) const
{
    for (Resource* resource : resources) {
        if (resource && resource->getResourceType() == type && resource->getResourceName() == name) {
            return resource;
        }
    }
    return nullptr;
}

Resource* ResourceManager::getResource(int32_t type, const String& name) const
{
    Logger::log("requested %s\n", name.c_str());
    if (Resource* found = findResource(type, name)) {
        return found;
    }
    // Asking for the default texture itself stops here, so the fallback below recurses once at
    // most: a missing "a.png" leads to one search for the default, then null.
    if (type != Resource::RESOURCE_TEXTURE || name == String(DEFAULT_TEXTURE_NAME)) {
        Logger::log("return NULL\n");
        return nullptr;
    }
    Logger::log("Texture not found, using default\n");
    return getResource(Resource::RESOURCE_TEXTURE, DEFAULT_TEXTURE_NAME);
}

std::vector<Resource*> ResourceManager::getResources(int32_t type) const
{
    Logger::log("requested all of type %d\n", type);
    std::vector<Resource*> found;
    for (Resource* resource : resources) {
        if (resource && resource->getResourceType() == type) {
            found.push_back(resource);
        }
    }
    return found;
}

void ResourceManager::addShaderModule(KorvidShaderModule* module)
{
    shaderModules.push_back(module);
}

} // namespace Korvid
