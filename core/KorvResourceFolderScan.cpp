// The resource manager's folder scan: every file of a folder tree that names a texture,
// program, shader, cube map, material or font becomes a registered resource.

#include "KorvResourceManager.h"

#include "KorvCoreServices.h"
#include "KorvCubemap.h"
#include "KorvFileName.h"
#include "KorvFontManager.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvModule.h"
#include "KorvShader.h"
#include "KorvTexture.h"
#include "OSBasics.h"

#include <functional>
#include <tinyxml.h>

namespace Korvid {

namespace {

// A file of the walk and the sub-folder path it lies in below the scanned folder.
using FileVisitor = std::function<void(const OSFileEntry& file, const String& prefix)>;

// Adds the slash only when there is a prefix: "ui" and "a.png" give "ui/a.png", while an empty
// prefix leaves "a.png".
String joinPath(const String& prefix, const String& name)
{
    return prefix.size() ? prefix + "/" + name : name;
}

// Walks the listing in order, entering each sub-folder where it stands when recursive.
void forEachFile(const String& folder, bool recursive, const FileVisitor& visit, const String& prefix = String())
{
    // The prefix leaves out the scanned folder itself: scanning "res" with an empty prefix visits
    // res/ui/a.png with the prefix "ui".
    for (const OSFileEntry& entry : OSBasics::parseFolder(folder, false)) {
        if (entry.type == OS_ENTRY_FOLDER) {
            if (recursive)
                forEachFile(folder + "/" + entry.name, true, visit, joinPath(prefix, entry.name));
        } else {
            visit(entry, prefix);
        }
    }
}

// Calls `visit` with every child node of the named section under a description's
// first element; a description that does not parse logs the parser's error.
void forEachDescriptionNode(const OSFileEntry& file, const char* section, const std::function<void(TiXmlNode*)>& visit)
{
    XmlDocument document;
    if (!OSBasics::loadXMLDocument(document, file.fullPath)) {
        Logger::log("XML Error: %s\n", document.errorDescription());
        return;
    }
    TiXmlElement* root = document.FirstChildElement();
    // Only the first section of that name is read. A description without a root or without the
    // section visits nothing and logs nothing.
    TiXmlElement* list = root ? root->FirstChildElement(section) : nullptr;
    if (!list)
        return;
    // FirstChild also yields comments and text, so visitors must cope with nodes that are not
    // elements. The nodes belong to the local document and must not be kept after the visit.
    for (TiXmlNode* node = list->FirstChild(); node; node = node->NextSibling())
        visit(node);
}

MaterialManager* materialManager()
{
    return CoreServices::getInstance()->getMaterialManager();
}

} // namespace

void ResourceManager::addDirResource(const String& folder, bool recursive)
{
    if (!FileName::namesAFile(folder.getSTLString(), "read"))
        return;
    parseTextures(folder, recursive, String());
    parsePrograms(folder, recursive);
    parseShaders(folder, recursive);
    parseCubemaps(folder, recursive);
    // By now the shader pass has covered the whole scan, so the shaders it could build are
    // registered with the material manager, whichever file describes them.
    parseMaterials(folder, recursive);
    parseOthers(folder, recursive);
}

// The given prefix goes before each texture's sub-folder path: with "ui", the file icons/a.png is
// named "ui/icons/a.png".
void ResourceManager::parseTextures(const String& folder, bool recursive, const String& prefix)
{
    forEachFile(
        folder, recursive,
        [this](const OSFileEntry& entry, const String& subFolder) {
            if (!(entry.extension == "png"))
                return;
            Logger::log("Adding texture %s\n", entry.nameWithoutExtension.c_str());
            Texture* texture = materialManager()->createTextureFromFile(entry.fullPath, false, true);
            // addResource makes no null check, so a file that gives no texture has to be dropped
            // here.
            if (!texture)
                return;
            // The sub-folder is part of the name, which keeps equal file names in different
            // folders apart. It also lets default.png in a sub-folder "default" be found under the
            // default texture's name.
            texture->setResourceName(joinPath(subFolder, entry.name));
            addResource(texture);
        },
        prefix);
}

void ResourceManager::parsePrograms(const String& folder, bool recursive)
{
    forEachFile(folder, recursive, [this](const OSFileEntry& entry, const String&) {
        // Every module is offered the file, and each that accepts it may add its own program under
        // the same name. A lookup then returns the one registered first.
        for (KorvidShaderModule* module : shaderModules) {
            if (!module->acceptsExtension(entry.extension))
                continue;
            Resource* program = module->createProgramFromFile(entry.extension, entry.fullPath);
            if (!program)
                continue;
            // Unlike textures, programs are named without their sub-folder, so two files of the
            // same name differ only in their path.
            program->setResourceName(entry.name);
            program->setResourcePath(entry.fullPath);
            addResource(program);
        }
    });
}

void ResourceManager::parseShaders(const String& folder, bool recursive)
{
    forEachFile(folder, recursive, [this](const OSFileEntry& entry, const String&) {
        if (!(entry.extension == "mat"))
            return;
        Logger::log("Adding shaders from %s\n", entry.nameWithoutExtension.c_str());
        forEachDescriptionNode(entry, "shaders", [this](TiXmlNode* node) {
            Shader* shader = materialManager()->createShaderFromXMLNode(node);
            if (!shader)
                return;
            Logger::log("Adding shader %s\n", shader->getName().c_str());
            // Lookups compare the resource name, so the shader's own name has to be copied into
            // it.
            shader->setResourceName(shader->getName());
            addResource(shader);
            // The material manager is told of the shader too, but it is the resource manager that
            // deletes it.
            materialManager()->registerShader(shader);
        });
    });
}

// Walks the same .mat files as the shader pass and parses each one again, this time for its cube
// map section.
void ResourceManager::parseCubemaps(const String& folder, bool recursive)
{
    forEachFile(folder, recursive, [this](const OSFileEntry& entry, const String&) {
        if (!(entry.extension == "mat"))
            return;
        Logger::log("Adding cubemaps from %s\n", entry.nameWithoutExtension.c_str());
        forEachDescriptionNode(entry, "cubemaps", [this](TiXmlNode* node) {
            // The resource name is left as the material manager returned it, whereas the shader
            // and material passes set it themselves.
            if (Cubemap* cubemap = materialManager()->cubemapFromXMLNode(node))
                addResource(cubemap);
        });
    });
}

void ResourceManager::parseMaterials(const String& folder, bool recursive)
{
    forEachFile(folder, recursive, [this](const OSFileEntry& entry, const String&) {
        if (!(entry.extension == "mat"))
            return;
        // One file may give several materials. The list must hold no null entries, as each is used
        // unchecked.
        for (Material* material : materialManager()->loadMaterialsFromFile(entry.fullPath)) {
            material->setResourceName(material->getName());
            addResource(material);
            materialManager()->addMaterial(material);
        }
    });
}

// Fonts do not enter the resource list, so getResource cannot find them.
void ResourceManager::parseOthers(const String& folder, bool recursive)
{
    forEachFile(folder, recursive, [](const OSFileEntry& entry, const String&) {
        if (!(entry.extension == "ttf"))
            return;
        Logger::log("Registering font: %s\n", entry.nameWithoutExtension.c_str());
        // The font is known by its file name alone: fonts/Sans.ttf is registered as "Sans".
        CoreServices::getInstance()->getFontManager()->registerFont(entry.nameWithoutExtension, entry.fullPath);
    });
}

} // namespace Korvid
