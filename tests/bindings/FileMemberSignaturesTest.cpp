// The engine members that open the file a script names take its path as text, as every other
// caller gives it: a member pointer of the declared type takes each of them. Which text names a
// file is said by the binding rows (namesFile), never by a parameter type of the member, so this
// file compiles only while that holds.
#include "KorvConfig.h"
#include "KorvData.h"
#include "KorvFontManager.h"
#include "KorvImage.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvResource.h"
#include "KorvResourceManager.h"
#include "KorvScene.h"
#include "KorvSceneMesh.h"
#include "KorvScreenEntityInstance.h"
#include "KorvScreenMesh.h"
#include "KorvScreenSprite.h"
#include "KorvSkeleton.h"
#include "KorvSound.h"
#include "KorvString.h"
#include "KorvUITree.h"
#include "gfxcontainer.h"
#include "type_automaton.h"

#include <vector>

namespace {

using namespace Korvid;

// Compiles only when `member` (or one member of an overload set) converts to `Pointer`.
template <class Pointer>
constexpr bool takes(Pointer)
{
    return true;
}

static_assert(takes<bool (Data::*)(const String&)>(&Data::loadFromFile));
static_assert(takes<bool (Config::*)(const String&, const String&)>(&Config::loadConfig));
static_assert(takes<bool (Image::*)(const String&)>(&Image::loadPNG));
static_assert(takes<bool (Image::*)(const String&)>(&Image::loadImage));
static_assert(takes<bool (Mesh::*)(const String&)>(&Mesh::loadMesh));
static_assert(takes<Texture* (MaterialManager::*)(const String&, bool, bool)>(&MaterialManager::createTextureFromFile));
static_assert(
    takes<std::vector<Made<Material>> (MaterialManager::*)(const String&)>(&MaterialManager::loadMaterialsFromFile));
static_assert(takes<void (FontManager::*)(const String&, const String&)>(&FontManager::registerFont));

static_assert(takes<void (Sound::*)(String)>(&Sound::loadFile));
static_assert(takes<unsigned int (Sound::*)(const String&)>(&Sound::loadWAV));
static_assert(takes<unsigned int (Sound::*)(const String&)>(&Sound::loadOGG));
static_assert(takes<void (Resource::*)(const String&)>(&Resource::setResourcePath));
static_assert(takes<bool (ResourceManager::*)(const String&)>(&ResourceManager::addArchive));
static_assert(takes<bool (ResourceManager::*)(const String&)>(&ResourceManager::removeArchive));
static_assert(takes<void (ResourceManager::*)(const String&, bool)>(&ResourceManager::addDirResource));
static_assert(takes<void (ResourceManager::*)(const String&, bool, const String&)>(&ResourceManager::parseTextures));
static_assert(takes<void (ResourceManager::*)(const String&, bool)>(&ResourceManager::parsePrograms));
static_assert(takes<void (ResourceManager::*)(const String&, bool)>(&ResourceManager::parseShaders));
static_assert(takes<void (ResourceManager::*)(const String&, bool)>(&ResourceManager::parseCubemaps));
static_assert(takes<void (ResourceManager::*)(const String&, bool)>(&ResourceManager::parseMaterials));
static_assert(takes<void (ResourceManager::*)(const String&, bool)>(&ResourceManager::parseOthers));

static_assert(takes<void (Scene::*)(const String&)>(&Scene::loadScene));
static_assert(takes<void (SceneMesh::*)(const String&, bool)>(&SceneMesh::loadTexture));
static_assert(takes<void (SceneMesh::*)(const String&)>(&SceneMesh::loadSkeleton));
static_assert(takes<bool (Skeleton::*)(const String&)>(&Skeleton::loadSkeleton));
static_assert(takes<bool (Skeleton::*)(const String&, const String&)>(&Skeleton::addAnimation));
static_assert(takes<void (ScreenMesh::*)(const String&)>(&ScreenMesh::loadTexture));
static_assert(takes<bool (ScreenSprite::*)(const String&)>(&ScreenSprite::loadFromFile));
static_assert(takes<bool (ScreenEntityInstance::*)(const String&)>(&ScreenEntityInstance::loadFromFile));

static_assert(takes<UITree* (UITree::*)(String, String, void*)>(&UITree::addTreeChild));
static_assert(takes<void (UITree::*)(const String&)>(&UITree::setIcon));
static_assert(takes<void (type_automaton::*)(const String&)>(&type_automaton::load_text));
static_assert(takes<void (gfxcontainer::*)(const String&, bool)>(&gfxcontainer::load_image));

} // namespace
