#include "KorvEntity.h"

#include "KorvLogger.h"
#include "KorvRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Korvid {

namespace {

constexpr double HALF_DEGREE_IN_RADIANS = 0.0174532925 * 0.5;

bool differs(const Vector3& a, const Vector3& b)
{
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
    constexpr int next[3] = {1, 2, 0};
    int i = m.m[1][1] > m.m[0][0] ? 1 : 0;
    if (m.m[2][2] > m.m[i][i])
        i = 2;
    const int j = next[i];
    const int k = next[j];
    double s = std::sqrt(static_cast<float>(m.m[i][i] - (m.m[j][j] + m.m[k][k]) + 1));
    double components[3];
    components[i] = s / 2;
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
    std::vector<Entity*> parents;
    parents.swap(listingParents);
    for (Entity* parent : parents)
        parent->eraseChildEntries(this);

    std::vector<Entity*> listed;
    listed.swap(children);
    for (Entity* child : listed) {
        if (child)
            child->detachFrom(this);
    }
    // Chosen before any is deleted; a child listed twice is deleted once.
    std::vector<Entity*> doomed;
    std::unordered_set<Entity*> chosen;
    for (Entity* child : listed) {
        if (child && (ownsChildren || child->deletedWithHolder) && chosen.insert(child).second)
            doomed.push_back(child);
    }
    for (Entity* child : doomed)
        delete child;
}

void Entity::Render() {}

void Entity::Update() {}

void Entity::adjustMatrixForChildren() {}

bool Entity::isSelfOrAncestor(const Entity* entity) const
{
    for (const Entity* node = this; node; node = node->parentEntity) {
        if (node == entity)
            return true;
    }
    return false;
}

bool Entity::canAdopt(const Entity* child) const
{
    if (!child) {
        Logger::log("Entity: no child to add\n");
        return false;
    }
    if (isSelfOrAncestor(child)) {
        Logger::log("Entity: refused to add an entity below itself\n");
        return false;
    }
    return true;
}

void Entity::addChild(Entity* child)
{
    if (canAdopt(child))
        addEntity(child);
}

void Entity::addEntity(Entity* child)
{
    if (!canAdopt(child))
        return;
    child->setRenderer(renderer);
    child->parentEntity = this;
    children.push_back(child);
    child->listingParents.push_back(this);
}

bool Entity::eraseChildEntries(Entity* child)
{
    const auto kept = std::remove(children.begin(), children.end(), child);
    const bool found = kept != children.end();
    children.erase(kept, children.end());
    return found;
}

void Entity::copyEntityState(const Entity& source)
{
    if (&source == this)
        return;
    EventDispatcher::operator=(source); // the listener list, entry by entry
    std::vector<Entity*> dropped;
    dropped.swap(children);
    for (Entity* child : dropped) {
        if (child)
            child->detachFrom(this);
    }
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
    cachedPosition = source.cachedPosition;
    cachedScale = source.cachedScale;
    cachedRotation = source.cachedRotation;
    rotationQuat = source.rotationQuat;
    matrixDirty = source.matrixDirty;
    transformMatrix = source.transformMatrix;
    renderer = source.renderer;
    for (Entity* child : source.children) {
        children.push_back(child);
        if (child)
            child->listingParents.push_back(this);
    }
}

void Entity::removeChild(Entity* child)
{
    if (eraseChildEntries(child))
        child->detachFrom(this);
}

void Entity::detachFrom(Entity* parent)
{
    listingParents.erase(std::remove(listingParents.begin(), listingParents.end(), parent), listingParents.end());
    if (parentEntity == parent)
        parentEntity = nullptr;
}

Entity* Entity::getChildAtIndex(unsigned int index) const
{
    return index < children.size() ? children[index] : nullptr;
}

void Entity::setRenderer(Renderer* newRenderer)
{
    renderer = newRenderer;
    for (Entity* child : children)
        child->setRenderer(newRenderer);
}

void Entity::renderChildren()
{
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

void Entity::setRotationQuat(double w, double x, double y, double z)
{
    rotationQuat.set(w, x, y, z);
    matrixDirty = true;
}

Matrix4 Entity::getLookAtMatrix(const Vector3& point, const Vector3& up)
{
    rebuildTransformMatrix();
    const Vector3 worldPosition = parentEntity ? parentEntity->getConcatenatedMatrix() * position : position;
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
    const Vector3 target =
        entity->parentEntity ? entity->parentEntity->getConcatenatedMatrix() * entity->position : entity->position;
    lookAt(target, up);
}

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
    const Matrix4 rotationMatrix = billboardMode ? Matrix4() : rotationQuat.createMatrix();
    transformMatrix = scaleMatrix * rotationMatrix * buildPositionMatrix();
    matrixDirty = false;
}

void Entity::updateEntityMatrix()
{
    checkTransformSetters();
    if (matrixDirty)
        rebuildTransformMatrix();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->updateEntityMatrix();
}

Matrix4 Entity::getConcatenatedMatrix()
{
    return getConcatenatedMatrixRelativeTo(nullptr);
}

Matrix4 Entity::getConcatenatedMatrixRelativeTo(Entity* ancestor)
{
    checkTransformSetters();
    if (matrixDirty)
        rebuildTransformMatrix();
    if (!parentEntity || parentEntity == ancestor)
        return transformMatrix;
    return transformMatrix * parentEntity->getConcatenatedMatrixRelativeTo(ancestor);
}

Matrix4 Entity::getConcatenatedRollMatrix() const
{
    Quaternion roll;
    roll.createFromAxisAngle(0, 0, 1, rotation.roll);
    const Matrix4 own = roll.createMatrix();
    return parentEntity ? own * parentEntity->getConcatenatedRollMatrix() : own;
}

Vector3 Entity::getCombinedPosition() const
{
    return parentEntity ? position + parentEntity->getCombinedPosition() : position;
}

Vector3 Entity::getCompoundScale() const
{
    if (!parentEntity)
        return scale;
    const Vector3 parentScale = parentEntity->getCompoundScale();
    return Vector3(scale.x * parentScale.x, scale.y * parentScale.y, scale.z * parentScale.z);
}

double Entity::getCombinedPitch() const
{
    return parentEntity ? rotation.pitch + parentEntity->getCombinedPitch() : rotation.pitch;
}

double Entity::getCombinedYaw() const
{
    return parentEntity ? rotation.yaw + parentEntity->getCombinedYaw() : rotation.yaw;
}

double Entity::getCombinedRoll() const
{
    return parentEntity ? rotation.roll + parentEntity->getCombinedRoll() : rotation.roll;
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
    if (!parentEntity || !parentEntity->colorAffectsChildren)
        return color;
    const Color parent = parentEntity->getCombinedColor();
    return Color(color.r * parent.r, color.g * parent.g, color.b * parent.b, color.a * parent.a);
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
    return "null";
}

void Entity::doUpdates()
{
    Update();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->doUpdates();
}

void Entity::transformAndRender()
{
    if (!renderer || !enabled)
        return;
    if (depthOnly)
        renderer->drawToColorBuffer(false);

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
    if (ignoreParentMatrix && parentEntity)
        renderer->multModelviewMatrix(parentEntity->getConcatenatedMatrix().inverse());
    renderer->multModelviewMatrix(transformMatrix);
    renderer->setCurrentModelMatrix(transformMatrix);
    renderer->setVertexColor(color.r, color.g, color.b, color.a);
    if (billboardMode) {
        if (billboardIgnoreScale)
            renderer->billboardMatrix();
        else
            renderer->billboardMatrixWithScale(getCompoundScale());
        if (billboardRoll)
            renderer->multModelviewMatrix(getConcatenatedRollMatrix());
    }
    renderer->enableDepthWrite(depthWrite);
    renderer->enableDepthTest(depthTest);
    renderer->enableAlphaTest(alphaTest);
    const Color combined = getCombinedColor();
    renderer->setVertexColor(combined.r, combined.g, combined.b, combined.a);
    renderer->setBlendingMode(blendingMode);
    renderer->enableBackfaceCulling(backfaceCulled);

    const int previousRenderMode = renderer->getRenderMode();
    renderer->setRenderMode(renderWireframe ? RENDER_WIREFRAME : RENDER_NORMAL);
    if (visible)
        Render();
    if (visible || !visibilityAffectsChildren) {
        adjustMatrixForChildren();
        renderChildren();
    }
    renderer->setRenderMode(previousRenderMode);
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
