/*
 * Runs one room from a list of files: insert or the first tick loads the entries, which create the
 * screen and scene, store script functions and queue load and close scripts. After that, tick runs
 * the update functions, and handleEvent passes the screen's contacts and the core's input to the
 * functions stored for the entities concerned. The maps hold bare entity pointers, so named
 * entities are watched and entityDeleted drops them when they end. On a reload the old room must
 * die before the next is inserted, because dying removes all handlers from the core's input.
 */
#include "room.h"

#include "KorvidTemplateApp.h"
#include "activity_record.h"
#include "dos.h"
#include "foldertree.h"
#include "physics_svgloader.h"
#include "roomloader.h"
#include "storedfunc.h"
#include "terminal.h"

#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvImage.h"
#include "KorvInputEvent.h"
#include "KorvLogger.h"
#include "KorvMaterialManager.h"
#include "KorvObject.h"
#include "KorvPhysicsScreen.h"
#include "KorvPhysicsScreenEvent.h"
#include "KorvRenderer.h"
#include "KorvScene.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"

#include <physfs.h>

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

constexpr const char* kListSeparators = "\n\r,";
constexpr const char* kScreenshotName = "Screenshot %Y-%m-%d %H.%M.%S.png";
constexpr std::size_t kScreenshotNameSize = 256;

// Covers the 15 consecutive key codes that start at KEY_NUMLOCK, both ends included.
bool isLockOrModifier(int key)
{
    return key >= Korvid::KEY_NUMLOCK && key <= Korvid::KEY_NUMLOCK + 14;
}

Korvid::CoreInput* coreInput()
{
    Korvid::Core* core = Korvid::CoreServices::getInstance()->getCore();
    return core ? core->getInput() : nullptr;
}

// The non-empty pieces of the list between separators, untrimmed.
std::vector<std::string> splitFileList(const std::string& list)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    // For "a.svg,,b.xml" the ends found are 5, 6 and 12: the piece from 6 to 6 is empty and
    // dropped, and start becomes 13, past the size of 12, which ends the loop.
    while (start <= list.size()) {
        std::size_t end = list.find_first_of(kListSeparators, start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// The word of a folder's "screen" or "scene" file, as the room reads it.
std::string folderWord(const Korvid::ObjectEntry& entry)
{
    std::string word(without_utf8_mark(entry.stringVal.getSTLString()));
    strip_whitespace(word);
    return word;
}

// Says so when a folder's word is none of the known words of its kind: it makes nothing.
void reportUnknownWord(
    const std::string& file, const char* kind, const std::string& word, std::initializer_list<const char*> known)
{
    std::string words;
    for (const char* each : known) {
        // A match returns before anything is logged; the list of known words is complete only when
        // the loop runs through.
        if (word == each)
            return;
        words += (words.empty() ? "" : ", ") + std::string(each);
    }
    Korvid::Logger::log("%s: the %s word \"%s\" is not known (known words: %s); it makes no %s\n", file.c_str(), kind,
        word.c_str(), words.c_str(), kind);
}

} // namespace

room_auto* room_auto::_singleton = nullptr;

room_auto::room_auto(const std::string& fileList, bool skipLoad)
    : fileList(fileList)
    , skipLoad(skipLoad)
{
}

room_auto::~room_auto()
{
    clear_stored_functions();
    watched.clear();
    if (input)
        input->removeAllHandlersForListener(this);
    if (screen)
        screen->removeAllHandlersForListener(this);
    // A successor may already have taken this place when the old room is destroyed, and it must
    // stay current.
    if (_singleton == this)
        _singleton = nullptr;
}

room_auto* room_auto::singleton()
{
    return _singleton;
}

void room_auto::insert()
{
    if (isInserted())
        return;
    automaton::insert();
    input = coreInput();
    if (input)
        input->addEventListener(this, Korvid::EVENT_KEYDOWN);
    // Set before the list is loaded, so scripts that run during loading already find this room
    // through singleton().
    _singleton = this;
    if (!skipLoad && !loadAtFirstTick)
        loadFileList();
}

// One overlay tree serves the whole list, so the order of entries matters: a drawing is loaded
// with what the entries before it left in the tree.
void room_auto::loadFileList()
{
    Korvid::Object overlay;
    for (const std::string& entry : splitFileList(fileList))
        loadFromFile(overlay, entry);
    reportUnusedOverlayEntities();
    // Entries loaded after a bail may have stored functions again, so they are cleared once more
    // when the list is through.
    if (bailed)
        clear_stored_functions();
    overlay.root.Clear();
    if (onLoadScripts.empty())
        return;
    setTickGlobals();
    runScripts(onLoadScripts);
    // Emptied after the run so that a later load does not run the same scripts again.
    onLoadScripts.clear();
}

void room_auto::tick()
{
    hearsInput = true;
    if (done)
        return;
    if (loadAtFirstTick) {
        loadAtFirstTick = false;
        loadFileList();
        // Its load scripts may have ended it.
        if (done)
            return;
    }
    automaton::tick();
    setTickGlobals();
    // By position: a function may bail the room, which empties the list.
    for (std::size_t i = 0; i < onUpdateFunctions.size(); ++i)
        onUpdateFunctions[i]->execute();
}

// Does nothing on a room that is already done. The close scripts run first, while the room and its
// input listeners are still in place.
void room_auto::die()
{
    if (done)
        return;
    runScripts(onCloseScripts);
    automaton::die();
    resetInputListeners();
}

void room_auto::resetInputListeners()
{
    // This drops the handlers of every listener, not just the room's, which is why the basic and
    // the console listeners are set up again below.
    if (Korvid::CoreInput* state = coreInput())
        state->removeAllHandlers();
    // With input null, handleEvent turns input events away and needClickHandler adds no listeners
    // to a dead room.
    input = nullptr;
    Korvid::CoreServices::getInstance()->setupBasicListeners();
    if (terminal_auto* console = terminal_auto::singleton())
        console->setup_events();
}

void room_auto::rebirth(bool skipLoad)
{
    successor(skipLoad)->insert();
}

room_auto* room_auto::successor(bool skipLoad)
{
    if (Korvid::MaterialManager* materials = Korvid::CoreServices::getInstance()->getMaterialManager())
        materials->reloadProgramsAndTextures();
    // Must come before the next room is inserted: die clears all input handlers and would take the
    // new room's key listener with them. The file list is still read from this room afterwards.
    die();
    return new room_auto(fileList, skipLoad);
}

void room_auto::reloadAfterKey()
{
    room_auto* next = successor(false);
    // Set before insert, which would otherwise load the list at once.
    next->loadAtFirstTick = true;
    next->insert();
}

void room_auto::bail()
{
    // Remembered because a bail in the middle of loading does not stop the remaining entries;
    // loadFileList checks it at the end.
    bailed = true;
    clear_stored_functions();
}

// Each container is swapped into a local first, so the room's own lists are already empty while
// the functions are being deleted. The entities stay watched and keep their names.
void room_auto::clear_stored_functions()
{
    for (room_function_map* map : {&onCollideFunctions, &onClickFunctions}) {
        room_function_map functions;
        functions.swap(*map);
        for (const auto& entry : functions)
            delete entry.second;
    }
    std::vector<storedfunc*> updates;
    updates.swap(onUpdateFunctions);
    for (storedfunc* function : updates)
        delete function;
}

void room_auto::runScripts(const std::vector<room_script>& scripts)
{
    terminal_auto* host = terminal_auto::singleton();
    if (!host)
        return;
    // By position and by copy: a script may load more entries, which appends to the list.
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const room_script script = scripts[i];
        host->execute(script.text, script.source);
    }
}

void room_auto::setTickGlobals()
{
    if (terminal_auto* host = terminal_auto::singleton()) {
        host->inject_global("global_ticks", ticks);
        host->inject_global("ticks", frame);
    }
}

// Loading.

void room_auto::loadFromFile(Korvid::Object& overlay, const std::string& path)
{
    const activity_guard loading("loading", path.c_str());
    // Compared with the state after loading, to tell whether this very entry made the screen.
    const bool hadScreen = screen;
    // The ending is tested before the folder check, so a folder whose name ends in ".svg" is taken
    // for a drawing.
    if (endsWith(path, ".xml")) {
        loadOverlay(overlay, path);
    } else if (endsWith(path, ".svg")) {
        // Makes a plain screen only if there is none yet. After a folder that asked for a
        // PhysicsScreen this changes nothing, and screenClass then selects the physics loader.
        screen_has_class("Screen");
        loadSvgFromFile(overlay, path, screen, screenClass, true);
    } else if (isArchiveFolder(path)) {
        // Clears the overlay's root first, so the folder's tree replaces what earlier entries put
        // there.
        loadFromTree(overlay, path);
        loadFromOverlay(overlay, path);
    } else {
        // PHYSFS_isInit is tested first so that PHYSFS_exists is not called on a library that is
        // not initialised.
        logNotLoaded("Room entry", path,
            PHYSFS_isInit() && PHYSFS_exists(path.c_str()) ? "neither a drawing (.svg), an overlay (.xml) nor a folder"
                                                           : "not found");
    }
    if (!hadScreen && screen)
        screenMaker = path;
}

void room_auto::loadOverlay(Korvid::Object& overlay, const std::string& path)
{
    // Checked first, so the one line that says what is wrong is the room's.
    const std::string problem = xml_file_problem(path);
    if (!problem.empty()) {
        logNotLoaded("Overlay", path, problem);
        return;
    }
    // Marks where this file's blocks begin: with 2 blocks present and 3 added, the loop below
    // visits indexes 2 to 4 and does not note earlier overlays' entities twice.
    const std::size_t before = overlay.root.children.size();
    if (!overlay.loadFromXML(path))
        return;
    for (std::size_t i = before; i < overlay.root.children.size(); ++i) {
        const Korvid::ObjectEntry* block = overlay.root.children[i];
        if (block->name != "entity")
            continue;
        for (const Korvid::ObjectEntry* entity : block->children)
            overlayEntities.push_back({path, entity->name.getSTLString()});
    }
}

void room_auto::reportUnusedOverlayEntities()
{
    for (const overlay_entity& listed : overlayEntities) {
        // Searches nameMap and not idMap, so elements registered as not findable count as used
        // too.
        const bool named =
            std::any_of(nameMap.begin(), nameMap.end(), [&](const auto& entry) { return entry.second == listed.id; });
        if (!named)
            Korvid::Logger::log("Overlay \"%s\": entity \"%s\" is no element of the room's drawings; not used\n",
                listed.overlay.c_str(), listed.id.c_str());
    }
    overlayEntities.clear();
}

void room_auto::logNotLoaded(const char* what, const std::string& path, const std::string& reason)
{
    Korvid::Logger::log("%s \"%s\" not loaded: %s\n", what, path.c_str(), reason.c_str());
}

void room_auto::loadFromOverlay(Korvid::Object& overlay, const std::string& folder)
{
    // Gives null for a missing name and also for a folder or an unopened file of that name, since
    // neither is a string entry.
    const auto text = [&](const char* name) -> const Korvid::ObjectEntry* {
        const Korvid::ObjectEntry* entry = overlay.root[name];
        return entry && entry->type == Korvid::ENTRY_STRING ? entry : nullptr;
    };
    const auto script = [&](const Korvid::ObjectEntry* entry, const char* name) {
        return room_script{entry->stringVal.getSTLString(), folderItemPath(folder, name)};
    };
    if (const Korvid::ObjectEntry* entry = text("onLoad"))
        onLoadScripts.push_back(script(entry, "onLoad"));
    // The update script is compiled right here, while the load and close scripts are kept as text
    // until they run.
    if (const Korvid::ObjectEntry* entry = text("onUpdate"))
        add_update_function(script(entry, "onUpdate"));
    if (const Korvid::ObjectEntry* entry = text("onClose"))
        onCloseScripts.push_back(script(entry, "onClose"));
    if (const Korvid::ObjectEntry* entry = text("screen")) {
        const std::string word = folderWord(*entry);
        reportUnknownWord(folderItemPath(folder, "screen"), "screen", word, {"Screen", "PhysicsScreen"});
        // Speaks up only for a known word that differs from the class in place; an unknown word
        // has been reported just above.
        if (screen && (word == "Screen" || word == "PhysicsScreen") && word != screenClass)
            Korvid::Logger::log("Room entry \"%s\" asks for a %s, but \"%s\", listed before it, made the room's screen "
                                "a %s; its screen word is not used\n",
                folder.c_str(), word.c_str(), screenMaker.c_str(), screenClass.c_str());
        screen_has_class(word);
    }
    if (const Korvid::ObjectEntry* entry = text("scene")) {
        const std::string word = folderWord(*entry);
        reportUnknownWord(folderItemPath(folder, "scene"), "scene", word, {"Scene"});
        scene_has_class(word);
    }
}

void room_auto::loadSvgFromFile(Korvid::Object& overlay, const std::string& path, Korvid::Screen* target,
    const std::string& classWord, bool applyPageColor)
{
    std::unique_ptr<roomloader> loader;
    // The loader follows the class word passed in, not the actual type of the target.
    if (classWord == "PhysicsScreen")
        loader = std::make_unique<physics_svgloader>(this, &overlay, target);
    else
        loader = std::make_unique<roomloader>(this, &overlay, target);
    loader->applyPageColor = applyPageColor;
    if (!loader->load(path))
        logNotLoaded("Drawing", path, loader->problem);
}

void room_auto::screen_has_class(std::string word)
{
    // The first screen wins. If a script has deleted it, the watched pointer is null and a new one
    // can be made.
    if (screen)
        return;
    strip_whitespace(word);
    Korvid::Screen* made = nullptr;
    if (word == "Screen") {
        made = new Korvid::Screen();
    } else if (word == "PhysicsScreen") {
        made = new Korvid::PhysicsScreen();
        made->addEventListener(this, Korvid::EVENT_NEW_SHAPE_COLLISION);
    } else {
        return;
    }
    // Makes the screen responsible for its entities, while the screen itself belongs to
    // ownedDispatchers from the next line on.
    made->rootEntity.ownsChildren = true;
    ownedDispatchers.emplace_back(made);
    screenClass = word;
    screen = made;
}

void room_auto::scene_has_class(std::string word)
{
    if (scene)
        return;
    strip_whitespace(word);
    if (word != "Scene")
        return;
    auto* made = new Korvid::Scene();
    made->ownsChildren = true;
    ownedDispatchers.emplace_back(made);
    sceneClass = word;
    scene = made;
}

void room_auto::add_update_function(const room_script& script)
{
    terminal_auto* host = terminal_auto::singleton();
    // Without a console, or when compiling gives null, nothing is stored, so the list holds no
    // null functions for tick to call. The room owns the result until clear_stored_functions
    // deletes it.
    if (storedfunc* function = host ? host->compile(script.text, script.source) : nullptr)
        onUpdateFunctions.push_back(function);
}

void room_auto::needClickHandler()
{
    // With no input the flag stays false, so a later call can still install the listeners; once it
    // is set, a second call cannot add them twice.
    if (clickHandlerInstalled || !input)
        return;
    input->addEventListener(this, Korvid::EVENT_MOUSEDOWN);
    input->addEventListener(this, Korvid::EVENT_MOUSEUP);
    clickHandlerInstalled = true;
}

// Events.

void room_auto::handleEvent(Korvid::Event* event)
{
    const int code = event->getEventCode();
    if (done)
        return;
    // Contacts are handled ahead of the hearsInput test, so unlike keys and clicks they count even
    // before the first tick.
    if (code == Korvid::EVENT_NEW_SHAPE_COLLISION && screen && event->getDispatcher() == screen.get()) {
        handleContact(event);
        return;
    }
    if (!hearsInput || !input || event->getDispatcher() != input)
        return;
    auto* inputEvent = Korvid::InputEvent::of(event);
    if (!inputEvent)
        return;
    if (code == Korvid::EVENT_KEYDOWN)
        handleKey(inputEvent->key);
    else if (code == Korvid::EVENT_MOUSEDOWN || code == Korvid::EVENT_MOUSEUP)
        handleClick(inputEvent->mousePosition.x, inputEvent->mousePosition.y, code == Korvid::EVENT_MOUSEDOWN);
}

void room_auto::handleKey(int key)
{
    if (isLockOrModifier(key))
        return;
    if (key == Korvid::KEY_F4) {
        if (debugMode)
            reloadAfterKey();
        else
            Quit();
    } else if (key == Korvid::KEY_F8) {
        takeScreenshot();
    }
}

void room_auto::takeScreenshot()
{
    Korvid::Renderer* renderer = Korvid::CoreServices::getInstance()->getRenderer();
    if (!renderer)
        return;
    char name[kScreenshotNameSize];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // strftime returns 0 when the text does not fit, and the buffer must not be used then. With a
    // four-digit year the name takes 34 characters of the 256.
    if (!localtime_r(&now, &local) || std::strftime(name, sizeof name, kScreenshotName, &local) == 0)
        return;
    // The renderer reads the frame once it is finished; the room may be gone by then.
    const std::string path = name;
    // A screenshot not written is said in the game's log (Image::savePNG).
    renderer->requestScreenImage([path](Korvid::Image* image) {
        if (image)
            image->savePNG(path);
    });
}

// A release counts only for an entity that was hit by the press before it. Press on one entity and
// release over another: the first runs its function for the press, and neither runs one for the
// release.
void room_auto::handleClick(double x, double y, bool down)
{
    terminal_auto* host = terminal_auto::singleton();
    if (down)
        pressed.clear();
    // A copy: the functions may add, replace or remove entries and delete entities.
    std::vector<Korvid::Entity*> entities;
    entities.reserve(onClickFunctions.size());
    for (const auto& entry : onClickFunctions)
        entities.push_back(entry.first);
    for (Korvid::Entity* entity : entities) {
        // An earlier function may have removed this entry or deleted the entity, which also
        // removes it. The pointer is only compared here, and is not followed until the entry is
        // known to exist.
        if (!onClickFunctions.count(entity))
            continue;
        auto* target = dynamic_cast<Korvid::ScreenEntity*>(entity);
        if (!target || !target->hitTest(x, y))
            continue;
        // Noted before the function runs, so that if the function deletes the entity,
        // entityDeleted can take it out of the set again.
        if (down)
            pressed.insert(entity);
        else if (!pressed.count(entity))
            continue;
        if (host) {
            host->inject_global("oc_down", down);
            host->inject_global("oc_x", x);
            host->inject_global("oc_y", y);
        }
        runFunction(onClickFunctions, entity);
    }
    if (!down)
        pressed.clear();
}

// When both entities have a function, two calls follow: the first entity's with the second as
// partner, then the second's with the first. Each function thus sees its own entity as collideA.
void room_auto::handleContact(Korvid::Event* event)
{
    auto* contact = dynamic_cast<Korvid::PhysicsScreenEvent*>(event);
    if (!contact)
        return;
    terminal_auto* host = terminal_auto::singleton();
    // The pair is read from the event before each function: the first may have deleted either
    // entity, or its function, and the event forgets an entity whose end was announced.
    for (const bool first : {true, false}) {
        Korvid::Entity* own = first ? contact->getFirstEntity() : contact->getSecondEntity();
        if (!own || !onCollideFunctions.count(own))
            continue;
        if (host)
            host->inject_global("impact", contact->impactStrength);
        // The partner may be null by now if the first function deleted it; the function then runs
        // with collideB null.
        doCollide(own, first ? contact->getSecondEntity() : contact->getFirstEntity(), first);
    }
}

void room_auto::doCollide(Korvid::Entity* a, Korvid::Entity* b, bool)
{
    collideA = a;
    collideB = b;
    runFunction(onCollideFunctions, a);
    // Reset so that code running outside a contact does not see the last pair.
    collideA = nullptr;
    collideB = nullptr;
}

void room_auto::runFunction(room_function_map& map, Korvid::Entity* entity)
{
    // Uses find rather than the index operator, which would add a null entry for an entity without
    // a function.
    const auto found = map.find(entity);
    if (found != map.end() && found->second)
        found->second->execute();
}

// Followed entities.

void room_auto::set_function(room_function_map& map, Korvid::Entity* entity, storedfunc* function)
{
    // Ownership passed to the room with the call, so a function that has no entity to belong to is
    // deleted here.
    if (!entity) {
        delete function;
        return;
    }
    const auto found = map.find(entity);
    if (found != map.end()) {
        storedfunc* replaced = found->second;
        // Removed from the map before it is deleted, so the map does not hold a dead function in
        // between.
        map.erase(found);
        delete replaced;
    }
    if (function) {
        map[entity] = function;
        watch(entity);
    } else {
        unwatchIfUnused(entity);
    }
}

void room_auto::register_name(Korvid::Entity* entity, const std::string& id, bool findable)
{
    if (!entity)
        return;
    // With two findable entities of the same id, idMap leads to the one registered last, while
    // nameMap keeps the id for both.
    if (findable)
        idMap[id] = entity;
    nameMap[entity] = id;
    watch(entity);
}

// The entity itself lives on, so it is unwatched once no map names it; entityDeleted is the
// counterpart for one that has ended.
void room_auto::forget(Korvid::Entity* entity)
{
    if (const auto named = nameMap.find(entity); named != nameMap.end()) {
        idMap.erase(named->second);
        nameMap.erase(named);
    }
    set_function(onClickFunctions, entity, nullptr);
    set_function(onCollideFunctions, entity, nullptr);
    pressed.erase(entity);
    unwatchIfUnused(entity);
}

void room_auto::watch(Korvid::Entity* entity)
{
    watched.watch(entity);
}

bool room_auto::isNamedAnywhere(Korvid::Entity* entity) const
{
    if (nameMap.count(entity) || onClickFunctions.count(entity) || onCollideFunctions.count(entity))
        return true;
    // idMap is keyed by id, so its values have to be scanned; the cheap lookups by entity come
    // first.
    return std::any_of(idMap.begin(), idMap.end(), [=](const auto& entry) { return entry.second == entity; });
}

void room_auto::unwatchIfUnused(Korvid::Entity* entity)
{
    if (!isNamedAnywhere(entity))
        watched.unwatch(entity);
}

// The pointer serves only as a key and is never followed.
void room_auto::entityDeleted(Korvid::Entity* entity)
{
    nameMap.erase(entity);
    // An entity can stand under several ids, so the whole map is walked; erase returns the next
    // valid position.
    for (auto named = idMap.begin(); named != idMap.end();)
        named = named->second == entity ? idMap.erase(named) : std::next(named);
    for (room_function_map* map : {&onClickFunctions, &onCollideFunctions}) {
        if (const auto found = map->find(entity); found != map->end()) {
            storedfunc* function = found->second;
            map->erase(found);
            delete function;
        }
    }
    pressed.erase(entity);
}
