#pragma once

#include "KorvEntity.h"

#include <optional>

namespace Korvid {

// What drawing an entity takes from its parent links (its world matrix, compound scale, roll
// and combined colour), each worked out on first use and kept while the entity draws: from the
// values of the entity drawing it when that one is its parent link, else folded up the links as
// the getters fold them, to the same values. Siblings so share their parent's values, and a
// tree draws with a few steps per entity however deep it is; drawing moves and recolours no
// entity, so the values hold until the entity's drawing ends.
class Entity::DrawnFolds {
public:
    // Becomes the innermost entity drawn until it ends.
    explicit DrawnFolds(Entity& entity);
    ~DrawnFolds();
    DrawnFolds(const DrawnFolds&) = delete;
    DrawnFolds& operator=(const DrawnFolds&) = delete;

    const Vector3& compoundScale();
    const Matrix4& concatenatedRollMatrix();
    const Color& combinedColor();
    // The inverse of the parent link's world matrix; the entity has a parent link.
    Matrix4 parentWorldInverse();

private:
    // The innermost values when they are those of the entity's parent link and its folds stay
    // within MAX_DEPTH entities, as the getters' do; else null.
    static DrawnFolds* foldsOfParentLink(const Entity& entity);
    const Matrix4& worldMatrix();
    const Matrix4& worldInverse();

    Entity& entity;
    // The entity drawing this one, innermost again when this one ends.
    DrawnFolds* const enclosing;
    // The values of the parent link, when at hand (foldsOfParentLink).
    DrawnFolds* const parent;
    // The entities this entity's folds take in, MAX_DEPTH at most.
    const unsigned int levels;
    std::optional<Matrix4> world;
    std::optional<Matrix4> inverse;
    std::optional<Matrix4> roll;
    std::optional<Vector3> scale;
    std::optional<Color> color;

    static DrawnFolds* innermost;
};

} // namespace Korvid
