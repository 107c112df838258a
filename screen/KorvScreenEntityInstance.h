#pragma once

#include "KorvScreenEntity.h"
#include "KorvString.h"
#include "KorvWatched.h"

namespace Korvid {

class BezierCurve;
class ObjectEntry;
class ScreenShape;

// A 2D entity whose content is a tree of screen entities built from an entity file: a
// packed object file whose top entry holds "root", the root entity's entry. An entry of
// kind "ScreenEntityInstance" loads another entity file into a nested instance.
class ScreenEntityInstance : public ScreenEntity {
public:
    // Nested entity files deeper than this are refused with a log line, as is a file that
    // is already being loaded further up, so a file that includes itself ends.
    static constexpr int MAX_NESTING = 16;
    // A particle count above this in an entity file is cut to it with a log line.
    static constexpr int MAX_FILE_PARTICLES = 10000;

    // Centre position mode, then loads the file.
    explicit ScreenEntityInstance(const String& fileName);
    // Deletes the tree while it still hangs below the instance.
    ~ScreenEntityInstance() override;

    // Replaces the tree with the one built from the file. False, with a log line and the
    // instance left empty, when the file is not a packed object file or nests too deep; a
    // file without "root" leaves the instance empty and still counts as loaded.
    bool loadFromFile(const String& fileName);
    // A new entity of the entry's kind with its whole subtree, owned by the caller; null
    // for a null entry.
    Entity* loadObjectEntryIntoEntity(ObjectEntry* entry);
    // Applies a shape entry to any screen shape; nothing for a null entry or shape.
    void applyScreenShape(ObjectEntry* entry, ScreenShape* shape);
    // Empties the curve and fills it from a curve entry's control points; nothing when
    // either is null.
    void parseObjectIntoCurve(ObjectEntry* entry, BezierCurve* curve);
    // Null when no tree was built.
    Entity* getRootEntity() const { return rootEntity; }
    String getFileName() const { return fileName; }

private:
    // Deletes the tree when it is still a child of the instance; forgets it either way.
    void clearTree();
    // The entity of the entry's kind, before the common keys.
    ScreenEntity* createEntityOfKind(ObjectEntry* entry);
    ScreenEntity* createParticleEmitter(ObjectEntry* entry);
    void applyCommonKeys(ObjectEntry* entry, ScreenEntity* entity);
    void addChildEntities(ObjectEntry* entry, Entity* entity);
    // Adds the entity made from the file to the parent and returns it; deletes it and returns
    // null when the parent refuses it.
    static Entity* addMadeChild(Entity* parent, Entity* made);

    // Owned while it is a child of the instance; watched, as a script may delete it.
    Watched<Entity> rootEntity;
    String fileName;
};

} // namespace Korvid
