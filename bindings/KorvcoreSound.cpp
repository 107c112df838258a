/*
 * Exposes resources, the resource manager, sounds and the sound manager to Lua through two row
 * tables. Apart from readFile and loadBytes, the rows use functions generated by the binder
 * templates. loadBytes tests its byte count against the buffer first and then hands the same Lua
 * stack to the generated binding, which does the conversion and the call. The defaults constants
 * supply arguments that a script leaves out and mark those that are file names.
 */
#include "KorvEngineHeld.h"
#include "KorvModule.h"
#include "KorvResource.h"
#include "KorvResourceManager.h"
#include "KorvScriptOwnership.h"
#include "KorvSound.h"
#include "KorvSoundManager.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// The member is an inline that reads nothing: the file name is tested and false comes back.
int readFile(lua_State* L)
{
    // Neither argument is used afterwards. The checks are there so that a wrong object or a
    // missing name raises an error instead of quietly giving false.
    checkHandle(L, 1, &scriptClass<ResourceManager>);
    checkArgument<String>(L, 2);
    lua_pushboolean(L, false);
    return 1;
}

// Indexes count from 0 after the object, so index 2 is Lua argument 4 and index 4 is Lua argument
// 6. The parameter between them, index 3, has no default and must come from the script.
constexpr auto pcmDefaults = defaults(optional<2>(1), optional<4>(16));

// The byte count must fit the buffer it describes.
int loadBytes(lua_State* L)
{
    checkHandle(L, 1, &scriptClass<Sound>);
    // The buffer is fetched before the count because its size is the limit for argument 3.
    const ScriptBytes* bytes = checkBytes(L, 2, 0, false);
    checkArgument<int>(L, 3);
    int count = argument<int>(L, 3);
    // This test has to come before the cast below: -1 turned into a size_t becomes the largest
    // value, and the script would be told that the count lies beyond the buffer.
    luaL_argcheck(L, count >= 0, 3, "negative byte count");
    // The count may equal the size: with a buffer of 4096 bytes, 4096 passes and 4097 raises an
    // error on argument 3. A count of 0 passes for an empty buffer too.
    luaL_argcheck(L, static_cast<std::size_t>(count) <= bytes->size(), 3, "byte count beyond the buffer");
    // The generated binding reads its arguments from the stack again, so the stack must still be
    // as the script left it. The checks above push nothing that stays.
    return method<&Sound::loadBytes, pcmDefaults>(L);
}

// One constant can carry both kinds of rule: argument 0 is a file name, and argument 1 is true
// when left out.
constexpr auto folderDefaults = defaults(namesFile<0>, optional<1>(true));
constexpr auto playOnceByDefault = defaults(optional<0>(false));

} // namespace

// Two classes share this table, so the closing null pair belongs after the last row of
// ResourceManager; rows placed behind it would not be registered.
const luaL_Reg resourceRows[] = {
    {"Resource", construct<Resource, int32_t>},
    {"Resource_getResourceName", method<&Resource::getResourceName>},
    {"Resource_getResourceType", method<&Resource::getResourceType>},
    {"Resource_setResourceName", method<&Resource::setResourceName>},
    {"Resource_setResourcePath", method<&Resource::setResourcePath, namesFile<0>>},
    {"Resource_getResourcePath", method<&Resource::getResourcePath>},
    {"delete_Resource", destroy<Resource>},
    {"ResourceManager", construct<ResourceManager>},
    {"ResourceManager_addResource", method<&ResourceManager::addResource>},
    {"ResourceManager_addDirResource", method<&ResourceManager::addDirResource, folderDefaults>},
    {"ResourceManager_addArchive", method<&ResourceManager::addArchive, namesFile<0>>},
    {"ResourceManager_removeArchive", method<&ResourceManager::removeArchive, namesFile<0>>},
    {"ResourceManager_readFile", readFile},
    {"ResourceManager_parseTextures", method<&ResourceManager::parseTextures, namesFile<0>>},
    {"ResourceManager_parseMaterials", method<&ResourceManager::parseMaterials, namesFile<0>>},
    {"ResourceManager_parseShaders", method<&ResourceManager::parseShaders, namesFile<0>>},
    {"ResourceManager_parsePrograms", method<&ResourceManager::parsePrograms, namesFile<0>>},
    {"ResourceManager_parseCubemaps", method<&ResourceManager::parseCubemaps, namesFile<0>>},
    {"ResourceManager_parseOthers", method<&ResourceManager::parseOthers, namesFile<0>>},
    {"ResourceManager_getResource", method<&ResourceManager::getResource>},
    {"ResourceManager_getResources", method<&ResourceManager::getResources>},
    {"ResourceManager_addShaderModule", method<&ResourceManager::addShaderModule>},
    {"delete_ResourceManager", destroy<ResourceManager>},
    {nullptr, nullptr},
};

// GenSource is overloaded, so its bare address would not say which function is meant. The overload
// helper picks the one that takes and returns an unsigned int.
const luaL_Reg soundRows[] = {
    {"Sound", constructWith<Sound, namesFile<0>, String>},
    {"Sound_loadFile", method<&Sound::loadFile, namesFile<0>>},
    {"Sound_Play", method<&Sound::Play, playOnceByDefault>},
    {"Sound_Stop", method<&Sound::Stop>},
    {"Sound_setVolume", method<&Sound::setVolume>},
    {"Sound_getVolume", method<&Sound::getVolume>},
    {"Sound_setPitch", method<&Sound::setPitch>},
    {"Sound_getPitch", method<&Sound::getPitch>},
    {"Sound_isPlaying", method<&Sound::isPlaying>},
    {"Sound_setIsPositional", method<&Sound::setIsPositional>},
    {"Sound_setSoundPosition", method<&Sound::setSoundPosition>},
    {"Sound_setSoundVelocity", method<&Sound::setSoundVelocity>},
    {"Sound_setSoundDirection", method<&Sound::setSoundDirection>},
    {"Sound_setOffset", method<&Sound::setOffset>},
    {"Sound_getFileName", method<&Sound::getFileName>},
    {"Sound_getPlaybackDuration", method<&Sound::getPlaybackDuration>},
    {"Sound_getPlaybackTime", method<&Sound::getPlaybackTime>},
    {"Sound_seekTo", method<&Sound::seekTo>},
    {"Sound_getOffset", method<&Sound::getOffset>},
    {"Sound_getSampleLength", method<&Sound::getSampleLength>},
    {"Sound_setPositionalProperties", method<&Sound::setPositionalProperties>},
    {"Sound_setReferenceDistance", method<&Sound::setReferenceDistance>},
    {"Sound_setMaxDistance", method<&Sound::setMaxDistance>},
    {"Sound_getReferenceDistance", method<&Sound::getReferenceDistance>},
    {"Sound_getMaxDistance", method<&Sound::getMaxDistance>},
    {"Sound_loadBytes", loadBytes},
    {"Sound_loadWAV", method<&Sound::loadWAV, namesFile<0>>},
    {"Sound_loadOGG", method<&Sound::loadOGG, namesFile<0>>},
    {"Sound_GenSource", method<overload<unsigned int(unsigned int)>(&Sound::GenSource)>},
    {"Sound_checkALError", functionOnObject<&Sound::checkALError>},
    {"Sound_soundError", functionOnObject<&Sound::soundError>},
    {"Sound_soundCheck", functionOnObject<&Sound::soundCheck>},
    {"delete_Sound", destroy<Sound>},
    {"SoundManager", construct<SoundManager>},
    {"SoundManager_setListenerPosition", method<&SoundManager::setListenerPosition>},
    {"SoundManager_setListenerOrientation", method<&SoundManager::setListenerOrientation>},
    {"SoundManager_initAL", method<&SoundManager::initAL>},
    {"SoundManager_setGlobalVolume", method<&SoundManager::setGlobalVolume>},
    {"delete_SoundManager", destroy<SoundManager>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
