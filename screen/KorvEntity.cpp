/*
 * Keeps a tree of entities with local transforms and drawing state, and runs its update, matrix
 * and draw passes. A child is held from both sides, by the parent's `children` and by its own
 * `listingParents`, so linking and unlinking must change the two together and drop the path
 * lengths cached on either end. `parentEntity` is a separate link: world values fold up along it,
 * while the passes go down the child lists. Setters store values and mark the matrix dirty; the
 * matrix is built later, by updateEntityMatrix or when a world matrix is asked for. Drawing uses
 * the stored matrix as it is, so the matrix pass has to come before it.
 */
#include "KorvEntity.h"

#include "KorvDeferredDeletion.h"
#include "KorvEntityDrawnFolds.h"
#include "KorvEntityFoldParents.h"
#include "KorvEntitySpread.h"
#include "KorvListWalks.h"
#include "KorvLogger.h"
#include "KorvRenderer.h"
#include "KorvWatched.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>

namespace Korvid {

namespace {

// Quaternions take half the angle, so degrees are converted and halved in one factor: 90 degrees
// becomes about 0.785.
constexpr double HALF_DEGREE_IN_RADIANS = 0.0174532925 * 0.5;

bool differs(const Vector3& a, const Vector3& b)
{
    // Exact comparison, so the smallest change counts. A NaN component differs even from itself
    // and makes the matrix rebuild at each check.
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

bool differs(const Rotation& a, const Rotation& b)
{
    return a.pitch != b.pitch || a.yaw != b.yaw || a.roll != b.roll;
}

// A row-vector rotation matrix to a quaternion; square roots in single precision.
Quaternion quaternionFromRotationMatrix(const Matrix4& m)
{
    Quaternion q;
    // The trace of a rotation matrix is 4w² - 1, so the root of trace + 1 is 2w. For a quarter
    // turn about z the trace is 1, s is 1.414, w is 0.707, and z is (1 - -1) * 0.354 = 0.707.
    const double trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0) {
        const double s = std::sqrt(static_cast<float>(trace + 1));
        const double k = 0.5 / s;
        q.w = s / 2;
        q.x = (m.m[1][2] - m.m[2][1]) * k;
        q.y = (m.m[2][0] - m.m[0][2]) * k;
        q.z = (m.m[0][1] - m.m[1][0]) * k;
        return q;
    }
    // With w near zero, dividing by it would lose precision, so the largest diagonal element picks
    // the component to solve first. A half turn about x has the diagonal 1, -1, -1: i stays 0, s
    // is 2, x is 1 and the rest are 0.
    constexpr int next[3] = {1, 2, 0};
    int i = m.m[1][1] > m.m[0][0] ? 1 : 0;
    if (m.m[2][2] > m.m[i][i])
        i = 2;
    const int j = next[i];
    const int k = next[j];
    double s = std::sqrt(static_cast<float>(m.m[i][i] - (m.m[j][j] + m.m[k][k]) + 1));
    double components[3];
    components[i] = s / 2;
    // Leaves a zero root alone rather than dividing by it.
    if (s != 0)
        s = 0.5 / s;
    q.w = (m.m[j][k] - m.m[k][j]) * s;
    components[j] = (m.m[i][j] + m.m[j][i]) * s;
    components[k] = (m.m[i][k] + m.m[k][i]) * s;
    q.x = components[0];
    q.y = components[1];
    q.z = components[2];
    return q;
}

// Entities being drawn, outermost first: an entity drawn again elsewhere (an echo) adds its
// own tree's levels, so drawing stops at MAX_DEPTH whatever the trees.
unsigned int drawingLevels = 0;

// Counts one level for as long as it lives, so the count also falls when drawing leaves by an
// early return or an exception. Copying is off because a copy would lower the count twice.
struct DrawingLevel {
    DrawingLevel() { ++drawingLevels; }
    ~DrawingLevel() { --drawingLevels; }
    DrawingLevel(const DrawingLevel&) = delete;
    DrawingLevel& operator=(const DrawingLevel&) = delete;
};

// The condition for folds that climb to the topmost parent.
bool anyParent(const Entity*)
{
    return true;
}

} // namespace

// One side of a search between two entities of a tree: each entity it reaches through the
// lists it follows once, and further only while `between` accepts it.
template <class Between>
class Entity::TreeSearch {
public:
    TreeSearch(const Entity* start, Between between)
        : open{start}
        , between(between)
    {
    }

    // Follows the lists of one entity: whether the target was found, or nothing while the
    // search goes on.
    std::optional<bool> step(std::vector<Entity*> Entity::*lists, const Entity* target)
    {
        // An empty list means that each entity this side could reach between the two has been
        // looked at, so the target is not there.
        if (open.empty())
            return false;
        const Entity* node = open.back();
        open.pop_back();
        for (const Entity* next : node->*lists) {
            countVisit();
            // The target is tested before `between`, because the bounds in isListedBelow are
            // strict and would turn the target itself away.
            if (next == target)
                return true;
            // An entity reached by several paths is opened once, which keeps shared subtrees from
            // multiplying the work.
            if (between(next) && seen.insert(next).second)
                open.push_back(next);
        }
        return std::nullopt;
    }

private:
    std::vector<const Entity*> open;
    std::unordered_set<const Entity*> seen;
    Between between;
};

namespace {

// The narrower of the box and the limit, along one axis.
void clipSpan(double& start, double& length, double limitStart, double limitLength)
{
    const double limitEnd = limitStart + limitLength;
    start = std::min(std::max(start, limitStart), limitEnd);
    if (start + length > limitEnd)
        length = limitEnd - start;
}

} // namespace

Entity::Entity() = default;

Entity::~Entity()
{
    announceEnd();
    // Again for what came since the end was announced.
    Entity::leaveHoldersAtEnd();
    // The children left here outlive the entity, so each must forget it or keep a dangling parent.
    // The list is emptied first, and a child listed twice is detached twice without harm.
    for (Entity* child : std::exchange(children, {}))
        child->detachFrom(this);
}

void Entity::Render() {}

void Entity::Update() {}

void Entity::adjustMatrixForChildren() {}

// Follows parent links, not child lists. setParentEntity and canAdopt refuse links that would
// close a loop, so the walk reaches a null parent; a null argument gives false.
bool Entity::isSelfOrAncestor(const Entity* entity) const
{
    for (const Entity* node = this; node; node = node->parentEntity) {
        if (node == entity)
            return true;
    }
    return false;
}

unsigned int Entity::entitiesAbove() const
{
    // A real length is at least 1, the entity itself, which leaves 0 free to mean unknown. With
    // listing parents of lengths 1 and 3 the result is 4.
    if (knownAbove == 0) {
        unsigned int longest = 0;
        for (const Entity* parent : listingParents) {
            countVisit();
            longest = std::max(longest, parent->entitiesAbove());
        }
        knownAbove = longest + 1;
    }
    return knownAbove;
}

unsigned int Entity::entitiesBelow() const
{
    if (knownBelow == 0) {
        unsigned int longest = 0;
        for (const Entity* child : children) {
            countVisit();
            longest = std::max(longest, child->entitiesBelow());
        }
        knownBelow = longest + 1;
    }
    return knownBelow;
}

void Entity::forgetEntitiesAbove()
{
    // Stopping here is correct because a child's length is worked out through its parents: if this
    // one is unknown, those below are unknown already.
    if (knownAbove == 0)
        return;
    knownAbove = 0;
    for (Entity* child : children)
        child->forgetEntitiesAbove();
}

void Entity::forgetEntitiesBelow()
{
    // The mirror case: a parent's known length requires its children's, so an unknown length here
    // means unknown ones above.
    if (knownBelow == 0)
        return;
    knownBelow = 0;
    for (Entity* parent : listingParents)
        parent->forgetEntitiesBelow();
}

bool Entity::isListedBelow(const Entity* sought) const
{
    if (this == sought)
        return true;
    // An entity below `sought` lies further from the roots and has a shorter way down.
    const unsigned int thisAbove = entitiesAbove();
    // Each step down a child list raises entitiesAbove and lowers entitiesBelow by at least one.
    // An entity of length 3 therefore cannot lie below another of length 3, and most calls end
    // here without a search.
    const unsigned int soughtAbove = sought->entitiesAbove();
    if (thisAbove <= soughtAbove || entitiesBelow() >= sought->entitiesBelow())
        return false;
    // Up from here and down from `sought` in turns, each through the entities that may lie
    // between the two: the smaller side ends the search, whatever the size of the other.
    TreeSearch up(this, [soughtAbove](const Entity* node) { return node->entitiesAbove() > soughtAbove; });
    TreeSearch down(sought, [thisAbove](const Entity* node) { return node->entitiesAbove() < thisAbove; });
    // Either side can settle the question alone. One that runs out has covered all the entities
    // that could lie between, so its false is final.
    while (true) {
        if (const auto found = up.step(&Entity::listingParents, sought))
            return *found;
        if (const auto found = down.step(&Entity::children, this))
            return *found;
    }
}

bool Entity::canAdopt(const Entity* child) const
{
    if (!child) {
        Logger::log("Entity: no child to add\n");
        return false;
    }
    if (child->partOfAnotherObject) {
        Logger::log("Entity: refused to add an entity that is part of another object\n");
        return false;
    }
    // Both routes are checked since they can differ: setParentEntity sets a link without a list
    // entry, and copyEntityState makes a list entry without a link. A loop in either would break
    // the recursive walks or the climbs.
    if (isListedBelow(child) || isSelfOrAncestor(child)) {
        Logger::log("Entity: refused to add an entity below itself\n");
        return false;
    }
    // The longest path through the new link is the longest one down to here plus the longest one
    // down from the child. At 998 above, a child tree of 2 levels fits and one of 3 makes 1001 and
    // is refused.
    if (entitiesAbove() + child->entitiesBelow() > MAX_DEPTH) {
        Logger::log("Entity: refused a child that would make the tree deeper than %u entities\n", MAX_DEPTH);
        return false;
    }
    return true;
}

void Entity::addChild(Entity* child)
{
    addEntity(child);
}

void Entity::addEntity(Entity* child)
{
    if (canAdopt(child))
        adopt(child);
}

// Does not take the child out of other lists: a child listed elsewhere stays there, and its parent
// link moves here. The renderer is spread before linking, so the child joins already settled for
// it and the entities above can stay settled.
void Entity::adopt(Entity* child)
{
    child->setRenderer(renderer);
    child->parentEntity = this;
    link(child);
}

void Entity::link(Entity* child)
{
    children.push_back(child);
    child->listingParents.push_back(this);
    forgetEntitiesBelow();
    child->forgetEntitiesAbove();
    // Keeps the rule unsettle relies on: above an unsettled entity nothing is settled. If the
    // child's bits are 1, the test for SnapToPixels (2) gives 0, and this entity and those above
    // lose that bit.
    for (const Spread spread : {Spread::Renderer, Spread::SnapToPixels}) {
        if (!(child->settledSpreads & static_cast<unsigned char>(spread)))
            unsettle(spread);
    }
}

// Null clears the link. No child list changes, so the new parent neither updates nor draws this
// entity, though its world values now fold through that parent.
void Entity::setParentEntity(Entity* entity)
{
    if (entity && entity->isSelfOrAncestor(this)) {
        Logger::log("Entity: refused a parent that lies below the entity\n");
        return;
    }
    parentEntity = entity;
}

void Entity::leaveHoldersAtEnd()
{
    EventDispatcher::leaveHoldersAtEnd();
    // Leaves the parents first, so that no parent still lists this entity while the deletion of
    // its children runs other code.
    leaveParents();
    endOwnedChildren();
}

void Entity::leaveParents()
{
    std::vector<Entity*> parents;
    // Takes the list away before the loop, so nothing below changes the vector being walked. A
    // parent that listed the entity twice appears twice; its first turn erases both entries and
    // the second finds none.
    parents.swap(listingParents);
    forgetEntitiesAbove();
    for (Entity* parent : parents) {
        parent->eraseChildEntries(this);
        if (parentEntity == parent)
            parentEntity = nullptr;
    }
}

void Entity::endOwnedChildren()
{
    // Watched, not plain pointers, because deleting one child can delete another further on in
    // this list.
    std::vector<Watched<Entity>> doomed;
    std::vector<Entity*> kept;
    for (Entity* child : children) {
        if (ownsChildren || child->deletedWithHolder)
            doomed.emplace_back(child);
        else
            kept.push_back(child);
    }
    // The list is shortened before the first deletion, so code run by a deletion never finds a
    // doomed child in it.
    children.swap(kept);
    forgetEntitiesBelow();
    // First to last. The end of one may end others (those it holds too, or a second entry of
    // itself), which read null from then on.
    for (const Watched<Entity>& child : doomed) {
        if (!child)
            continue;
        // The deletion may be put off until after this entity is gone, so the child must not keep
        // a link to it.
        child->detachFrom(this);
        DeferredDeletion::deleteNowOrLater(child.get());
    }
}

// Changes the parent's side alone; the caller must also clear the child's side, with detachFrom or
// by emptying its listingParents. The order of the remaining children is kept, and with it the
// update and draw order.
bool Entity::eraseChildEntries(Entity* child)
{
    const auto kept = std::remove(children.begin(), children.end(), child);
    const bool found = kept != children.end();
    children.erase(kept, children.end());
    if (found)
        forgetEntitiesBelow();
    return found;
}

void Entity::copyEntityState(const Entity& source)
{
    // Copying onto itself would empty the child list below and then find nothing to list again.
    if (&source == this)
        return;
    EventDispatcher::operator=(source); // the listener list, entry by entry
    std::vector<Entity*> dropped;
    dropped.swap(children);
    forgetEntitiesBelow();
    for (Entity* child : dropped) {
        if (child)
            child->detachFrom(this);
    }
    // Copied by hand, so a new field of the class needs a line here. deletedWithHolder,
    // partOfAnotherObject and parentEntity keep their values, as they tell who holds and ends this
    // object.
    ownsChildren = source.ownsChildren;
    custEntityType = source.custEntityType;
    billboardMode = source.billboardMode;
    billboardRoll = source.billboardRoll;
    billboardIgnoreScale = source.billboardIgnoreScale;
    alphaTest = source.alphaTest;
    backfaceCulled = source.backfaceCulled;
    renderWireframe = source.renderWireframe;
    color = source.color;
    enabled = source.enabled;
    visible = source.visible;
    depthWrite = source.depthWrite;
    depthTest = source.depthTest;
    blendingMode = source.blendingMode;
    colorAffectsChildren = source.colorAffectsChildren;
    visibilityAffectsChildren = source.visibilityAffectsChildren;
    depthOnly = source.depthOnly;
    bBox = source.bBox;
    ignoreParentMatrix = source.ignoreParentMatrix;
    enableScissor = source.enableScissor;
    scissorBox = source.scissorBox;
    position = source.position;
    scale = source.scale;
    rotation = source.rotation;
    editorOnly = source.editorOnly;
    id = source.id;
    entityProps = source.entityProps;
    tags = source.tags;
    userData = source.userData;
    childCenter = source.childCenter;
    bBoxRadius = source.bBoxRadius;
    // The caches must travel with the quaternion. Otherwise checkTransformSetters would see
    // changed angles and overwrite a rotation the source got from setRotationQuat or lookAt.
    cachedPosition = source.cachedPosition;
    cachedScale = source.cachedScale;
    cachedRotation = source.cachedRotation;
    rotationQuat = source.rotationQuat;
    matrixDirty = source.matrixDirty;
    transformMatrix = source.transformMatrix;
    renderer = source.renderer;
    // The children listed beside the source's keep their values of every spread.
    unsettle(Spread::Renderer);
    unsettle(Spread::SnapToPixels);
    // Uses link rather than adopt, which leaves each child's parent link and renderer alone.
    for (Entity* child : source.children) {
        if (canAdopt(child))
            link(child);
    }
}

void Entity::removeChild(Entity* child)
{
    // The child is compared by address and touched only when an entry was found, so null or a
    // stranger does nothing.
    if (eraseChildEntries(child))
        child->detachFrom(this);
}

void Entity::detachFrom(Entity* parent)
{
    // Erases all entries of this parent at once. The parent link is cleared only if it points at
    // that parent, since a child listed in several places may belong to another.
    listingParents.erase(std::remove(listingParents.begin(), listingParents.end(), parent), listingParents.end());
    forgetEntitiesAbove();
    if (parentEntity == parent)
        parentEntity = nullptr;
}

Entity* Entity::getChildAtIndex(unsigned int index) const
{
    return index < children.size() ? children[index] : nullptr;
}

// A subtree that is settled and already holds the value is skipped. Any other code that writes
// `renderer` must therefore call unsettle, as copyEntityState does, or a later spread may pass
// over stale entities.
void Entity::setRenderer(Renderer* newRenderer)
{
    spreadDown(
        Spread::Renderer, [newRenderer](const Entity* node) { return node->renderer == newRenderer; },
        [newRenderer](Entity* node) { node->renderer = newRenderer; });
}

void Entity::unsettle(Spread spread)
{
    const auto bit = static_cast<unsigned char>(spread);
    // If the bit is already clear, those above have it clear too, so the climb can stop.
    if (!(settledSpreads & bit))
        return;
    settledSpreads &= static_cast<unsigned char>(~bit);
    for (Entity* parent : listingParents)
        parent->unsettle(spread);
}

void Entity::renderChildren()
{
    // Walks by index and reads the size each round, since drawing a child may change the list and
    // would invalidate an iterator.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->transformAndRender();
}

void Entity::setPosition(double x, double y, double z)
{
    position.set(x, y, z);
    matrixDirty = true;
}

void Entity::setPosition(const Vector3& newPosition)
{
    setPosition(newPosition.x, newPosition.y, newPosition.z);
}

void Entity::setPositionX(double x)
{
    setPosition(x, position.y, position.z);
}

void Entity::setPositionY(double y)
{
    setPosition(position.x, y, position.z);
}

void Entity::setPositionZ(double z)
{
    setPosition(position.x, position.y, z);
}

void Entity::Translate(double x, double y, double z)
{
    setPosition(position.x + x, position.y + y, position.z + z);
}

void Entity::Translate(const Vector3& offset)
{
    Translate(offset.x, offset.y, offset.z);
}

void Entity::setScale(double x, double y, double z)
{
    scale.set(x, y, z);
    matrixDirty = true;
}

void Entity::setScale(const Vector3& newScale)
{
    setScale(newScale.x, newScale.y, newScale.z);
}

void Entity::setScaleX(double x)
{
    setScale(x, scale.y, scale.z);
}

void Entity::setScaleY(double y)
{
    setScale(scale.x, y, scale.z);
}

void Entity::setScaleZ(double z)
{
    setScale(scale.x, scale.y, z);
}

void Entity::Scale(double x, double y, double z)
{
    setScale(scale.x * x, scale.y * y, scale.z * z);
}

// The angle reaches the quaternion in checkTransformSetters, and only if it differs from the
// cached one. After setRotationQuat, setting the pitch it already had leaves that quaternion in
// place.
void Entity::setPitch(double degrees)
{
    rotation.pitch = degrees;
    matrixDirty = true;
}

void Entity::setYaw(double degrees)
{
    rotation.yaw = degrees;
    matrixDirty = true;
}

void Entity::setRoll(double degrees)
{
    rotation.roll = degrees;
    matrixDirty = true;
}

void Entity::Pitch(double degrees)
{
    setPitch(rotation.pitch + degrees);
}

void Entity::Yaw(double degrees)
{
    setYaw(rotation.yaw + degrees);
}

void Entity::Roll(double degrees)
{
    setRoll(rotation.roll + degrees);
}

// The angles and their cache are untouched, so the quaternion stands until checkTransformSetters
// finds an angle that differs from its cache, including one set before this call and not yet
// checked.
void Entity::setRotationQuat(double w, double x, double y, double z)
{
    rotationQuat.set(w, x, y, z);
    matrixDirty = true;
}

Matrix4 Entity::getLookAtMatrix(const Vector3& point, const Vector3& up)
{
    rebuildTransformMatrix();
    const Vector3 worldPosition = parentEntity ? parentEntity->getConcatenatedMatrix() * position : position;
    // The z axis points from the target back to the entity, so the entity looks along its negative
    // z. From (0, 0, 5) towards the origin with up (0, 1, 0), the axes come out as x, y and z
    // themselves: no turn. The direction up must not be parallel to the line of sight, as the
    // cross product would then have no length.
    Vector3 zAxis = worldPosition - point;
    zAxis.Normalize();
    Vector3 xAxis = up.crossProduct(zAxis);
    xAxis.Normalize();
    const Vector3 yAxis = zAxis.crossProduct(xAxis);
    return Matrix4(
        xAxis.x, xAxis.y, xAxis.z, 0, yAxis.x, yAxis.y, yAxis.z, 0, zAxis.x, zAxis.y, zAxis.z, 0, 0, 0, 0, 1);
}

void Entity::lookAt(const Vector3& point, const Vector3& up)
{
    rotationQuat = quaternionFromRotationMatrix(getLookAtMatrix(point, up));
    matrixDirty = true;
}

void Entity::lookAtEntity(Entity* entity, const Vector3& up)
{
    // The target's world position, from its current position and its parents' matrices; the entity
    // must not be null.
    const Vector3 target =
        entity->parentEntity ? entity->parentEntity->getConcatenatedMatrix() * entity->position : entity->position;
    lookAt(target, up);
}

// Reads the cached angles, so a caller has to copy `rotation` into cachedRotation first. With roll
// 90 alone, w and z become 0.707 and x and y 0; with all angles 0, w is 1.
void Entity::rebuildRotation()
{
    const double hp = cachedRotation.pitch * HALF_DEGREE_IN_RADIANS;
    const double hy = cachedRotation.yaw * HALF_DEGREE_IN_RADIANS;
    const double hr = cachedRotation.roll * HALF_DEGREE_IN_RADIANS;
    const double cp = std::cos(hp), sp = std::sin(hp);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cr = std::cos(hr), sr = std::sin(hr);
    rotationQuat.w = cy * cr * cp - sy * sr * sp;
    rotationQuat.x = cp * sy * sr + sp * cy * cr;
    rotationQuat.y = cp * cr * sy + sp * cy * sr;
    rotationQuat.z = cy * cp * sr - sy * cr * sp;
}

// Position, scale and rotation are public fields and may be written without a setter, so the
// comparison with the caches is what catches such writes.
void Entity::checkTransformSetters()
{
    if (differs(position, cachedPosition)) {
        cachedPosition = position;
        matrixDirty = true;
    }
    if (differs(scale, cachedScale)) {
        cachedScale = scale;
        matrixDirty = true;
    }
    if (differs(rotation, cachedRotation)) {
        cachedRotation = rotation;
        rebuildRotation();
        matrixDirty = true;
    }
}

Matrix4 Entity::buildPositionMatrix()
{
    Matrix4 matrix;
    matrix.setPosition(position.x, position.y, position.z);
    return matrix;
}

void Entity::rebuildTransformMatrix()
{
    Matrix4 scaleMatrix;
    scaleMatrix.setScale(scale);
    // A billboard's own rotation is left out, because the renderer turns it to face the view while
    // drawing.
    const Matrix4 rotationMatrix = billboardMode ? Matrix4() : rotationQuat.createMatrix();
    // With row vectors the leftmost factor acts first: a point at x = 3 under scale 2 and position
    // 10 lands at 16.
    transformMatrix = scaleMatrix * rotationMatrix * buildPositionMatrix();
    matrixDirty = false;
}

void Entity::updateEntityMatrix()
{
    checkTransformSetters();
    if (matrixDirty)
        rebuildTransformMatrix();
    // Rebuilds local matrices only, so a moved parent does not make its children's matrices dirty.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->updateEntityMatrix();
}

Matrix4 Entity::getConcatenatedMatrix()
{
    return getConcatenatedMatrixRelativeTo(nullptr);
}

Matrix4 Entity::getConcatenatedMatrixRelativeTo(Entity* ancestor)
{
    // Climbs until the next parent is the given ancestor. Null matches no parent, so the fold runs
    // to the top; so does one with an ancestor that is not on the chain.
    return foldParents(
        this, [](Entity* node) { return worldPart(node); }, joinMatrices,
        [ancestor](const Entity* parent) { return parent != ancestor; });
}

Matrix4 Entity::getConcatenatedRollMatrix() const
{
    return foldParents(this, rollPart, joinMatrices, anyParent);
}

Vector3 Entity::getCombinedPosition() const
{
    return foldParents(
        this, [](const Entity* node) { return node->position; },
        [](const Vector3& own, const Vector3& above) { return own + above; }, anyParent);
}

Vector3 Entity::getCompoundScale() const
{
    return foldParents(
        this, [](const Entity* node) { return node->scale; }, joinScales, anyParent);
}

// Refreshes the node before reading it, so world matrices are current even between matrix passes.
// The reference shows the node's own matrix and changes with its next rebuild.
const Matrix4& Entity::worldPart(Entity* node)
{
    node->checkTransformSetters();
    if (node->matrixDirty)
        node->rebuildTransformMatrix();
    return node->transformMatrix;
}

Matrix4 Entity::rollPart(const Entity* node)
{
    // Built from the roll angle, not the quaternion, so a rotation set by setRotationQuat or
    // lookAt has no part in it.
    Quaternion roll;
    roll.createFromAxisAngle(0, 0, 1, node->rotation.roll);
    return roll.createMatrix();
}

Matrix4 Entity::joinMatrices(const Matrix4& own, const Matrix4& above)
{
    // The order matters: own first, then the parent's, as row vectors need.
    return own * above;
}

Vector3 Entity::joinScales(const Vector3& own, const Vector3& above)
{
    return Vector3(own.x * above.x, own.y * above.y, own.z * above.z);
}

Color Entity::joinColors(const Color& own, const Color& above)
{
    return Color(own.r * above.r, own.g * above.g, own.b * above.b, own.a * above.a);
}

double Entity::getCombinedPitch() const
{
    return foldParents(
        this, [](const Entity* node) { return node->rotation.pitch; }, std::plus<double>(), anyParent);
}

double Entity::getCombinedYaw() const
{
    return foldParents(
        this, [](const Entity* node) { return node->rotation.yaw; }, std::plus<double>(), anyParent);
}

double Entity::getCombinedRoll() const
{
    return foldParents(
        this, [](const Entity* node) { return node->rotation.roll; }, std::plus<double>(), anyParent);
}

void Entity::setColor(double r, double g, double b, double a)
{
    color.setColor(r, g, b, a);
}

void Entity::setColor(Color newColor)
{
    color = newColor;
}

void Entity::setColorInt(int r, int g, int b, int a)
{
    color.setColorRGBA(r, g, b, a);
}

Color Entity::getCombinedColor() const
{
    // The flag is asked of the parent, and the climb stops at the first one that has it off. With
    // alpha 0.5 on three levels and the flag off at the top one, the result is 0.25.
    return foldParents(
        this, [](const Entity* node) { return node->color; }, joinColors,
        [](const Entity* parent) { return parent->colorAffectsChildren; });
}

double Entity::getBBoxRadius() const
{
    double radius = bBoxRadius;
    for (const Entity* child : children)
        radius = std::max(radius, child->getCompoundBBoxRadius());
    return radius;
}

double Entity::getCompoundBBoxRadius() const
{
    // For position (3, 4, 0) and radius 2 the distance is 5 and the own part 7; a child's value
    // counts only if it is larger.
    const float squares = static_cast<float>(position.dot(position));
    double radius = bBoxRadius + std::sqrt(squares);
    for (const Entity* child : children)
        radius = std::max(radius, child->getCompoundBBoxRadius());
    return radius;
}

void Entity::recalculateBBox() {}

Entity* Entity::getEntityById(const String& entityId, bool recursive) const
{
    for (Entity* child : children) {
        if (child->id == entityId)
            return child;
        if (recursive) {
            if (Entity* found = child->getEntityById(entityId, true))
                return found;
        }
    }
    return nullptr;
}

void Entity::addTag(const String& tag)
{
    tags.push_back(tag);
}

bool Entity::hasTag(const String& tag) const
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

String Entity::getTagAtIndex(unsigned int index) const
{
    return index < tags.size() ? tags[index] : String();
}

std::vector<Entity*> Entity::getEntitiesByTag(const String& tag, bool recursive) const
{
    std::vector<Entity*> found;
    for (Entity* child : children) {
        if (child->hasTag(tag))
            found.push_back(child);
        if (recursive) {
            const std::vector<Entity*> below = child->getEntitiesByTag(tag, true);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

void Entity::setEntityProp(const String& name, const String& value)
{
    // Changes the first property of that name, the one getEntityProp finds; later ones added by
    // addEntityProp stay as they are.
    for (EntityProp& prop : entityProps) {
        if (prop.propName == name) {
            prop.propValue = value;
            return;
        }
    }
    entityProps.push_back({name, value});
}

String Entity::getEntityProp(const String& name) const
{
    for (const EntityProp& prop : entityProps) {
        if (prop.propName == name)
            return prop.propValue;
    }
    // A caller cannot tell a missing property from one whose value is this text.
    return "null";
}

void Entity::doUpdates()
{
    // Update may run scripts that delete or add entities: children added meanwhile wait for the
    // next frame, and the walk ends with this entity.
    const Watched<Entity> self(this);
    Update();
    // Update may have deleted this entity, after which even reading `children` would be invalid.
    if (!self)
        return;
    eachInOrder(children, Appended::Waiting, [&self](Entity* child) {
        child->doUpdates();
        return bool(self);
    });
}

void Entity::transformAndRender()
{
    // Without a renderer, or when disabled, the whole subtree is skipped, not just this entity.
    if (!renderer || !enabled || drawingLevels >= MAX_DEPTH)
        return;
    const DrawingLevel level;
    DrawnFolds folds(*this);
    if (depthOnly)
        renderer->drawToColorBuffer(false);

    // Saved before any change, so the end of the method can hand the outer scissor state back to
    // the siblings and the parent.
    const bool scissorWasOn = renderer->isScissorEnabled();
    const Rectangle previousBox = renderer->getScissorBox();
    if (enableScissor) {
        Rectangle box = scissorBox;
        if (scissorWasOn) {
            clipSpan(box.x, box.w, previousBox.x, previousBox.w);
            clipSpan(box.y, box.h, previousBox.y, previousBox.h);
        }
        renderer->enableScissor(true);
        renderer->setScissorBox(box);
    }

    renderer->pushMatrix();
    // The renderer's matrix already holds the parents' transforms here. Multiplying by the inverse
    // of the parent's world cancels them, so the local matrix acts as the world matrix.
    if (ignoreParentMatrix && parentEntity)
        renderer->multModelviewMatrix(folds.parentWorldInverse());
    renderer->multModelviewMatrix(transformMatrix);
    renderer->setCurrentModelMatrix(transformMatrix);
    renderer->setVertexColor(color.r, color.g, color.b, color.a);
    // The roll is applied separately because the local matrix of a billboard carries no rotation.
    if (billboardMode) {
        if (billboardIgnoreScale)
            renderer->billboardMatrix();
        else
            renderer->billboardMatrixWithScale(folds.compoundScale());
        if (billboardRoll)
            renderer->multModelviewMatrix(folds.concatenatedRollMatrix());
    }
    // Set for each entity drawn, whatever the value, so nothing is inherited from the one drawn
    // before.
    renderer->enableDepthWrite(depthWrite);
    renderer->enableDepthTest(depthTest);
    renderer->enableAlphaTest(alphaTest);
    const Color combined = folds.combinedColor();
    renderer->setVertexColor(combined.r, combined.g, combined.b, combined.a);
    renderer->setBlendingMode(blendingMode);
    renderer->enableBackfaceCulling(backfaceCulled);

    const int previousRenderMode = renderer->getRenderMode();
    renderer->setRenderMode(renderWireframe ? RENDER_WIREFRAME : RENDER_NORMAL);
    if (visible)
        Render();
    // An invisible entity skips its own Render; its children are still drawn when
    // visibilityAffectsChildren is off. adjustMatrixForChildren must follow Render, since it moves
    // the matrix the content is drawn with.
    if (visible || !visibilityAffectsChildren) {
        adjustMatrixForChildren();
        renderChildren();
    }
    renderer->setRenderMode(previousRenderMode);
    // Undoes the matrix changes made since pushMatrix, the one for the children included, so the
    // next sibling starts from the parent's matrix.
    renderer->popMatrix();

    if (!depthWrite)
        renderer->enableDepthWrite(true);
    if (depthOnly)
        renderer->drawToColorBuffer(true);
    if (enableScissor) {
        renderer->enableScissor(scissorWasOn);
        renderer->setScissorBox(previousBox);
    }
}

} // namespace Korvid
