/*
 * Gives a drawing entity its world matrix, scale, roll and colour out of values already worked out
 * for the entity drawing it. Constructing an object pushes it on a chain through innermost and
 * destroying it pops it, so objects must end in the reverse order of their construction. Each
 * accessor fills its optional once, asking the parent object first, which fills its own the same
 * way.
 */
#include "KorvEntityDrawnFolds.h"

namespace Korvid {

namespace {

// The entities on the parent links from the entity up, itself included, MAX_DEPTH at most.
unsigned int linkedEntities(const Entity& entity)
{
    unsigned int count = 1;
    for (const Entity* node = entity.getParentEntity(); node && count < Entity::MAX_DEPTH;
         node = node->getParentEntity())
        ++count;
    return count;
}

} // namespace

Entity::DrawnFolds* Entity::DrawnFolds::innermost = nullptr;

Entity::DrawnFolds::DrawnFolds(Entity& entity)
    : entity(entity)
    , enclosing(innermost)
    , parent(foldsOfParentLink(entity))
    , levels(parent ? parent->levels + 1 : linkedEntities(entity))
{
    innermost = this;
}

Entity::DrawnFolds::~DrawnFolds()
{
    innermost = enclosing;
}

Entity::DrawnFolds* Entity::DrawnFolds::foldsOfParentLink(const Entity& entity)
{
    const bool drawsParent = innermost && &innermost->entity == entity.parentEntity;
    // A parent already at MAX_DEPTH is not used: joining to it would fold one entity more than the
    // getters do, so the child falls back to them.
    return drawsParent && innermost->levels < MAX_DEPTH ? innermost : nullptr;
}

const Matrix4& Entity::DrawnFolds::worldMatrix()
{
    if (!world)
        world = parent ? joinMatrices(worldPart(&entity), parent->worldMatrix()) : entity.getConcatenatedMatrix();
    return *world;
}

const Matrix4& Entity::DrawnFolds::worldInverse()
{
    if (!inverse)
        inverse = worldMatrix().inverse();
    return *inverse;
}

Matrix4 Entity::DrawnFolds::parentWorldInverse()
{
    // Siblings share the one inverse kept in parent; the fallback yields a temporary, hence the
    // return by value.
    return parent ? parent->worldInverse() : entity.parentEntity->getConcatenatedMatrix().inverse();
}

const Vector3& Entity::DrawnFolds::compoundScale()
{
    if (!scale)
        scale = parent ? joinScales(entity.scale, parent->compoundScale()) : entity.getCompoundScale();
    return *scale;
}

const Matrix4& Entity::DrawnFolds::concatenatedRollMatrix()
{
    if (!roll)
        roll = parent ? joinMatrices(rollPart(&entity), parent->concatenatedRollMatrix())
                      : entity.getConcatenatedRollMatrix();
    return *roll;
}

const Color& Entity::DrawnFolds::combinedColor()
{
    // A parent with colorAffectsChildren off ends the climb: the entity's own colour stands,
    // whatever lies above.
    if (!color) {
        if (!parent)
            color = entity.getCombinedColor();
        else if (parent->entity.colorAffectsChildren)
            color = joinColors(entity.color, parent->combinedColor());
        else
            color = entity.color;
    }
    return *color;
}

} // namespace Korvid
