#pragma once

#include "KorvColor.h"
#include "KorvEventDispatcher.h"
#include "KorvMatrix4.h"
#include "KorvQuaternion.h"
#include "KorvRectangle.h"
#include "KorvString.h"
#include "KorvVector3.h"

#include <cstddef>
#include <vector>

namespace Korvid {

class Renderer;

// Euler angles in degrees: pitch about x, yaw about y, roll about z.
class Rotation {
public:
    Rotation() = default;
    Rotation(double pitch, double yaw, double roll)
        : pitch(pitch)
        , yaw(yaw)
        , roll(roll)
    {
    }

    double pitch = 0;
    double yaw = 0;
    double roll = 0;
};

// One name/value property of an entity.
class EntityProp {
public:
    String propName;
    String propValue;
};

// The node of the 2D and 3D scene graphs: a local transform cached as a matrix, the
// drawing state for itself and its subtree, and an ordered list of children (list order
// is update and draw order). Matrices are for row vectors: the local matrix is
// scale x rotation x position and the world matrix is local x the parent's world.
// The owner of a tree calls doUpdates, updateEntityMatrix and transformAndRender on its
// root once per frame, in that order.
class Entity : public EventDispatcher {
public:
    // The most entities a path down child lists may hold, its top one included: the walks over
    // a tree (drawing, updates, deletion) recurse once per level, and deeper trees would
    // overflow the stack. A parent link a script sets is followed at most this far up too.
    static constexpr unsigned int MAX_DEPTH = 1000;

    Entity();
    // Announces its end (see leaveHoldersAtEnd); the children left stay alive.
    ~Entity() override;

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Draws the entity's own content; nothing for a plain entity.
    virtual void Render();
    // Per-frame logic; nothing for a plain entity.
    virtual void Update();
    // Draws the entity and its subtree with their renderer state.
    virtual void transformAndRender();
    // Gives the child this entity's renderer and parent link, then appends it. Refused with a
    // log line: a child that is this entity or lies above it (by parent links or child lists),
    // and one whose tree would make a path of child lists longer than MAX_DEPTH.
    virtual void addEntity(Entity* child);
    // The identity with the position in the translation row.
    virtual Matrix4 buildPositionMatrix();
    // Moves the renderer's matrix to the children's origin; nothing for a plain entity.
    virtual void adjustMatrixForChildren();

    // Tree.
    void addChild(Entity* child);
    // Removes every entry of the child and clears its parent link when it points here.
    void removeChild(Entity* child);
    // Sets the parent link without listing the entity; a parent that is this entity or lies
    // below it by parent links is refused with a log line.
    void setParentEntity(Entity* entity);
    Entity* getParentEntity() const { return parentEntity; }
    unsigned int getNumChildren() const { return static_cast<unsigned int>(children.size()); }
    // Null when the index is not below the count.
    Entity* getChildAtIndex(unsigned int index) const;
    // Sets the renderer of this entity and every descendant.
    void setRenderer(Renderer* renderer);
    void renderChildren();
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }
    // Whether the entity is this one or lies above it on its parent chain.
    bool isSelfOrAncestor(const Entity* entity) const;
    // Whether the entity lives inside another object, as a screen's root entity does: only
    // that object ends it, so no entity lists it as a child and no script handle deletes it.
    bool isPartOfAnotherObject() const { return partOfAnotherObject; }

    // Transform. Every setter marks the matrix dirty.
    void setPosition(double x, double y, double z);
    void setPosition(const Vector3& position);
    void setPositionX(double x);
    void setPositionY(double y);
    void setPositionZ(double z);
    void Translate(double x, double y, double z);
    void Translate(const Vector3& offset);
    Vector3 getPosition() const { return position; }
    void setScale(double x, double y, double z);
    void setScale(const Vector3& scale);
    void setScaleX(double x);
    void setScaleY(double y);
    void setScaleZ(double z);
    // Multiplies the scale component by component.
    void Scale(double x, double y, double z);
    Vector3 getScale() const { return scale; }
    void setPitch(double degrees);
    void setYaw(double degrees);
    void setRoll(double degrees);
    void Pitch(double degrees);
    void Yaw(double degrees);
    void Roll(double degrees);
    double getPitch() const { return rotation.pitch; }
    double getYaw() const { return rotation.yaw; }
    double getRoll() const { return rotation.roll; }
    // Note the order: w first. Holds until one of the angles changes.
    void setRotationQuat(double w, double x, double y, double z);
    Quaternion getRotationQuat() const { return rotationQuat; }
    // Turn the entity towards a point or another entity; the angles stay as they are.
    void lookAt(const Vector3& point, const Vector3& up);
    void lookAtEntity(Entity* entity, const Vector3& up);
    Matrix4 getLookAtMatrix(const Vector3& point, const Vector3& up);
    void dirtyMatrix(bool dirty) { matrixDirty = dirty; }
    // Rebuilds rotationQuat from the cached angles.
    void rebuildRotation();
    // Rebuilds the local matrix unconditionally and clears the dirty mark.
    void rebuildTransformMatrix();
    // Brings this entity's and every descendant's local matrix up to date.
    void updateEntityMatrix();
    Matrix4& getTransformMatrix() { return transformMatrix; }
    // Holds until the next rebuild; position, scale, angles and caches are untouched.
    void setTransformByMatrixPure(const Matrix4& matrix) { transformMatrix = matrix; }
    // The world matrix: the local matrix times every ancestor's, ancestors brought up to date.
    Matrix4 getConcatenatedMatrix();
    // The world matrix up to, and without, the given ancestor.
    Matrix4 getConcatenatedMatrixRelativeTo(Entity* ancestor);
    // The roll of this entity and its ancestors as a rotation about z.
    Matrix4 getConcatenatedRollMatrix() const;
    // Position plus the ancestors' positions: translations only.
    Vector3 getCombinedPosition() const;
    Vector3 getCompoundScale() const;
    double getCombinedPitch() const;
    double getCombinedYaw() const;
    double getCombinedRoll() const;

    // Drawing state, bounds, ids, tags and properties.
    void setColor(double r, double g, double b, double a);
    void setColor(Color color);
    // Components 0 to 255.
    void setColorInt(int r, int g, int b, int a);
    // The colour times the parent's combined colour while the parent's colour affects children.
    Color getCombinedColor() const;
    // How many parent links the folds along them (the world values above) have followed in the
    // process: their work, which drawing keeps to a few links per entity drawn. Counted in test
    // builds only (see KorvEntityFoldParents.h); 0 in others.
    static std::size_t parentLinksFollowed() { return linksFollowed; }
    // How many entities the walks over child lists (path lengths, spreads of a value down a
    // tree) have visited in the process, counted in test builds only; 0 in others.
    static std::size_t treeEntitiesVisited() { return entitiesVisited; }
    void setBlendingMode(int mode) { blendingMode = mode; }
    void setBBoxRadius(double radius) { bBoxRadius = radius; }
    // The largest of the own radius and every child's compound radius.
    double getBBoxRadius() const;
    // The own radius plus the distance of the position, or a child's if larger.
    double getCompoundBBoxRadius() const;
    void recalculateBBox();
    Vector3 getChildCenter() const { return childCenter; }
    // Children in list order, each child's subtree before the next child when recursive;
    // the entity itself is never tested.
    Entity* getEntityById(const String& id, bool recursive) const;
    void addTag(const String& tag);
    bool hasTag(const String& tag) const;
    unsigned int getNumTags() const { return static_cast<unsigned int>(tags.size()); }
    // The empty text when the index is not below the count.
    String getTagAtIndex(unsigned int index) const;
    void clearTags() { tags.clear(); }
    // A new list; an entity reached by two paths is listed twice.
    std::vector<Entity*> getEntitiesByTag(const String& tag, bool recursive) const;
    void setEntityProp(const String& name, const String& value);
    // The text "null" when there is no such property.
    String getEntityProp(const String& name) const;
    // Appends the property even when one of that name exists (getEntityProp finds the first).
    void addEntityProp(const String& name, const String& value) { entityProps.push_back({name, value}); }
    const std::vector<EntityProp>& getEntityProps() const { return entityProps; }

    // Per frame: Update on this entity, then on every descendant, parent first. The children are
    // walked as KorvListWalks.h says: one an update adds waits for the next frame.
    void doUpdates();

    // The flags lie together, then the int: no padding falls between them.
    bool ownsChildren = false;
    // Set when the script that made the entity lets go of it: the parent entity or scene that
    // lists it when that holder is deleted deletes it too. A holder that removes it leaves it
    // alive, and the next holder inherits the duty.
    bool deletedWithHolder = false;
    bool billboardMode = false;
    bool billboardRoll = false;
    bool billboardIgnoreScale = false;
    bool alphaTest = false;
    bool backfaceCulled = true;
    bool renderWireframe = false;
    bool enabled = true;
    bool visible = true;
    bool depthWrite = true;
    bool depthTest = true;
    bool colorAffectsChildren = true;
    bool visibilityAffectsChildren = true;
    bool depthOnly = false;
    bool ignoreParentMatrix = false;
    bool enableScissor = false;
    bool editorOnly = false;
    int blendingMode = 0;
    String custEntityType;
    Color color;
    Vector3 bBox;
    Rectangle scissorBox;
    Vector3 position;
    Vector3 scale = Vector3(1, 1, 1);
    Rotation rotation;
    String id;

protected:
    // The entity also leaves every child list that holds it, and the children it deletes end
    // with it: every child while ownsChildren is set, else those deletedWithHolder, first to
    // last, through DeferredDeletion (those of an entity whose deletion waits go after it).
    void leaveHoldersAtEnd() override;
    // Takes over the source's state and a copy of its listener list, and lists its children
    // beside it (their parent stays the source) where addEntity would take them; the entity's
    // own children leave its list undeleted, its parent link stays.
    void copyEntityState(const Entity& source);
    // False, with a log line, for a child that addEntity refuses.
    bool canAdopt(const Entity* child) const;
    // Lists a child that canAdopt accepted, as addEntity does.
    void adopt(Entity* child);
    // A value that every descendant takes from the entity: the renderer, and a screen entity's
    // snapping to pixels.
    enum class Spread : unsigned char { Renderer = 1, SnapToPixels = 2 };
    // Gives the value to this entity and its subtree: `holds(node)` tells whether a node has it,
    // `give(node)` gives it. The walk passes over a subtree whose top holds the value and is
    // settled for the spread (every descendant holds the top's value), and settles what it
    // visits, so each entity is visited once and only where something may change. Defined in
    // KorvEntitySpread.h, for the screen's sources.
    template <class Holds, class Give>
    void spreadDown(Spread spread, Holds holds, Give give);
    // Says that the entity's value of the spread changed, or a child joined it, without a
    // spread: the entity and every entity above it by child lists are no longer settled.
    void unsettle(Spread spread);
    // own(node) joined with the fold of its parent, while there is one that `climbs` accepts, at
    // most MAX_DEPTH entities up: what a value combined along the parent links needs. Defined in
    // KorvEntityFoldParents.h, for the screen's sources.
    template <class Node, class Own, class Join, class Climbs>
    static auto foldParents(Node* node, Own own, Join join, Climbs climbs, unsigned int levels = MAX_DEPTH)
        -> decltype(own(node));
    // Compares position, scale and angles with their caches; marks the matrix dirty and
    // rebuilds the quaternion where they differ.
    void checkTransformSetters();

    std::vector<EntityProp> entityProps;
    std::vector<String> tags;
    void* userData = nullptr;
    // Listed, not owned: each child leaves the list when it is destroyed (see listingParents).
    std::vector<Entity*> children;
    Vector3 childCenter;
    double bBoxRadius = 0;
    bool partOfAnotherObject = false;
    bool matrixDirty = true;
    Vector3 cachedPosition;
    Vector3 cachedScale = Vector3(0, 0, 0);
    Rotation cachedRotation;
    Quaternion rotationQuat;
    Matrix4 transformMatrix;
    // Cleared by the parent that lists the entity when it lets go of it or is destroyed; a link
    // a script set without listing is forgotten through the script row's reference watch.
    Entity* parentEntity = nullptr;
    Renderer* renderer = nullptr;

private:
    class DrawnFolds;
    template <class Between>
    class TreeSearch;

    // One entity's part of the values folded along parent links, and how two parts join: the
    // getters and the drawing (DrawnFolds) share them.
    static const Matrix4& worldPart(Entity* node);
    static Matrix4 rollPart(const Entity* node);
    static Matrix4 joinMatrices(const Matrix4& own, const Matrix4& above);
    static Vector3 joinScales(const Vector3& own, const Vector3& above);
    static Color joinColors(const Color& own, const Color& above);

    static inline std::size_t linksFollowed = 0;
    static inline std::size_t entitiesVisited = 0;
    static constexpr unsigned char EVERY_SPREAD = 3;

    // Leaves every child list that holds the entity, forgetting those parents.
    void leaveParents();
    // Takes the children the entity deletes out of its list and deletes them.
    void endOwnedChildren();
    // Removes every entry of the child from the list; returns whether there was one.
    bool eraseChildEntries(Entity* child);
    // Forgets the parent's entries and, when it is the parent, the parent link.
    void detachFrom(Entity* parent);
    // The most entities on a path of child lists from a root down to the entity, and from the
    // entity down, the entity included. Each is kept until a list it depends on changes: an
    // entity whose length is known has every entity above it (below it) known too, so
    // forgetting climbs (descends) only while it finds known lengths.
    unsigned int entitiesAbove() const;
    unsigned int entitiesBelow() const;
    // For a change of the entity's listing parents and of its children.
    void forgetEntitiesAbove();
    void forgetEntitiesBelow();
    // Whether the entity lies on a path of child lists down from `sought`, or is it.
    bool isListedBelow(const Entity* sought) const;
    // Lists the child, with both path lengths that change.
    void link(Entity* child);
    // Counts an entity visited by a walk over child lists (see treeEntitiesVisited).
    static void countVisit();

    // The entities whose child lists hold this one, once per entry, so that an ending
    // entity can leave every list it is in.
    std::vector<Entity*> listingParents;
    // 0 while unknown.
    mutable unsigned int knownAbove = 0;
    mutable unsigned int knownBelow = 0;
    // One bit per Spread; an entity without children is settled for every spread.
    unsigned char settledSpreads = EVERY_SPREAD;
};

} // namespace Korvid
