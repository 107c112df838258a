#pragma once

#include "program.h"

#include "KorvFollowed.h"
#include "KorvWatched.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Korvid {
class CoreInput;
class Entity;
class Event;
class Object;
class Scene;
class Screen;
} // namespace Korvid

class storedfunc;

// Entity to the stored function the room owns for it.
using room_function_map = std::unordered_map<Korvid::Entity*, storedfunc*>;

// A script kept as text, with the name of its source for the messages of its errors (a file,
// or a drawing's file, element and attribute).
struct room_script {
    std::string text;
    std::string source;
};

// A room of the game: an automaton built from a file list of SVG drawings, XML overlays
// and archive folders, loaded into at most one 2D screen and one 3D scene. It runs the
// scripts its entries carry at load, every frame, on clicks, on collisions and when it
// dies, and handles F4 (reload in debug mode, else quit) and F8 (screenshot).
//
// Entities named in its maps are watched: when one ends its names and functions are
// dropped, so no lookup reaches a freed entity. Change the maps through set_function,
// register_name and forget so that the room follows what they name. Its screen and scene
// are watched too: one a script deleted is not deleted again.
class room_auto : public automaton {
public:
    room_auto(const std::string& fileList, bool skipLoad);
    // Drops the stored functions, stops following entities and leaves the input state;
    // the automaton base then deletes the screen and scene with their entities.
    ~room_auto() override;

    // The current room (the last inserted), or null.
    static room_auto* singleton();

    // Inserts the automaton, listens to key-down, loads every entry of the file list
    // (unless skipLoad, or a room made by F4, which loads at its first tick) and runs the
    // onLoad scripts.
    void insert() override;
    // The automaton tick, then the onUpdate functions (a room made by F4 loads its list first).
    // The room hears input only from its first tick on, so the event during which it was made
    // does not reach it.
    void tick() override;
    // Runs the onClose scripts, dies as automaton and resets the input state's listeners
    // to the service hub's and the console's.
    void die() override;
    // Keys, clicks and contacts of the room's screen. F4 in debug mode dies and makes a room of
    // the same list that loads at its first tick; F4 otherwise quits.
    void handleEvent(Korvid::Event* event) override;

    // Reloads shader programs and textures, dies and inserts a new room of the same list.
    void rebirth(bool skipLoad);
    void bail();
    void clear_stored_functions();

    // One entry of the file list, chosen by its ending (".xml", ".svg") or as a folder. An
    // entry that loads nothing is logged with the reason.
    void loadFromFile(Korvid::Object& overlay, const std::string& path);
    // The onLoad, onUpdate, onClose, screen and scene entries of the tree of `folder`.
    void loadFromOverlay(Korvid::Object& overlay, const std::string& folder);
    // Loads a drawing into the screen with the room's loader for the class word; a drawing
    // that cannot be read or parsed is logged with the reason.
    void loadSvgFromFile(Korvid::Object& overlay, const std::string& path, Korvid::Screen* target,
        const std::string& classWord, bool applyPageColor);
    // Makes the room's screen ("Screen" or "PhysicsScreen") or scene ("Scene") unless it
    // has one; other words make nothing.
    void screen_has_class(std::string word);
    void scene_has_class(std::string word);
    // Compiles the text and appends it to onUpdateFunctions when it compiles.
    void add_update_function(const room_script& script);
    // Runs a's onCollide function with collideA = a and collideB = b.
    void doCollide(Korvid::Entity* a, Korvid::Entity* b, bool);
    // Listens to mouse down and up of the core's input, once.
    void needClickHandler();

    // Makes the function (owned from now on) the entity's entry of the map, deleting the
    // one it replaces; a null function removes the entry.
    void set_function(room_function_map& map, Korvid::Entity* entity, storedfunc* function);
    // nameMap[entity] = id, and idMap[id] = entity when `findable`.
    void register_name(Korvid::Entity* entity, const std::string& id, bool findable);
    // Drops the entity's names and its onClick and onCollide functions.
    void forget(Korvid::Entity* entity);

    // Owned (see ownedDispatchers) and watched.
    Korvid::Watched<Korvid::Screen> screen;
    Korvid::Watched<Korvid::Scene> scene;
    std::string fileList;
    bool skipLoad;
    bool bailed = false;
    bool clickHandlerInstalled = false;
    // The pair of the contact whose function runs.
    Korvid::Watched<Korvid::Entity> collideA;
    Korvid::Watched<Korvid::Entity> collideB;
    // Every entity these name is watched (see watch).
    std::unordered_map<std::string, Korvid::Entity*> idMap;
    std::unordered_map<Korvid::Entity*, std::string> nameMap;
    room_function_map onCollideFunctions;
    room_function_map onClickFunctions;
    std::vector<room_script> onLoadScripts;
    std::vector<room_script> onCloseScripts;
    std::string screenClass;
    std::string sceneClass;
    std::vector<storedfunc*> onUpdateFunctions;
    std::unordered_set<Korvid::Entity*> pressed;

private:
    // The entry of an overlay's entity list: scripts for the drawings' element of that id.
    struct overlay_entity {
        std::string overlay;
        std::string id;
    };

    void loadFileList();
    // Loads an overlay into the room's tree and notes its entities.
    void loadOverlay(Korvid::Object& overlay, const std::string& path);
    // One log line for each noted overlay entity that no element of the drawings has the id of.
    void reportUnusedOverlayEntities();
    // Reloads shader programs and textures, dies and makes the room that follows, not inserted.
    room_auto* successor(bool skipLoad);
    // The F4 of debug mode, during whose delivery this runs: the next room loads at its first
    // tick, so that the listeners its scripts add do not hear that same key.
    void reloadAfterKey();
    // One log line: what of the path did not load, and why.
    static void logNotLoaded(const char* what, const std::string& path, const std::string& reason);
    void runScripts(const std::vector<room_script>& scripts);
    void setTickGlobals();
    void handleKey(int key);
    void handleClick(double x, double y, bool down);
    void handleContact(Korvid::Event* event);
    // Runs the entity's function of the map, when it still has one.
    void runFunction(room_function_map& map, Korvid::Entity* entity);
    void takeScreenshot();
    void resetInputListeners();
    // Follows the entity's end, once.
    void watch(Korvid::Entity* entity);
    // Stops following the entity when no map names it any more.
    void unwatchIfUnused(Korvid::Entity* entity);
    // A named entity ended: its names and functions go. It is not read.
    void entityDeleted(Korvid::Entity* entity);
    bool isNamedAnywhere(Korvid::Entity* entity) const;

    static room_auto* _singleton;

    Korvid::Watched<Korvid::CoreInput> input;
    bool hearsInput = false;
    bool loadAtFirstTick = false;
    // The file list entry whose loading made the screen.
    std::string screenMaker;
    std::vector<overlay_entity> overlayEntities;
    Korvid::Followed<&room_auto::entityDeleted> watched{this};
};
