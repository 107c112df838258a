/*
 * Builds a textured rectangle whose size follows its texture. The constructors start from a 1 x 1
 * rectangle, set the texture and then fit the entity to it, so the texture has to be in place
 * before the fit reads its size. That size later serves as the divisor that turns pixels into
 * texture coordinates.
 */
#include "KorvScreenImage.h"

#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvTexture.h"

#include <cmath>

namespace Korvid {

ScreenImage::ScreenImage(const String& fileName)
    : ScreenShape(SHAPE_RECT, 1, 1, 0, 0)
{
    loadTexture(fileName);
    fitToTexture();
}

ScreenImage::ScreenImage(Image* image)
    : ScreenShape(SHAPE_RECT, 1, 1, 0, 0)
{
    loadTexture(image);
    fitToTexture();
}

ScreenImage::ScreenImage(Texture* texture)
    : ScreenShape(SHAPE_RECT, 1, 1, 0, 0)
{
    setTexture(texture);
    fitToTexture();
}

void ScreenImage::fitToTexture()
{
    imageWidth = texture ? texture->getWidth() : 0;
    imageHeight = texture ? texture->getHeight() : 0;
    width = imageWidth;
    height = imageHeight;
    setShapeSize(imageWidth, imageHeight);
    setPositionMode(POSITION_TOPLEFT);
}

void ScreenImage::setImageCoordinates(double x, double y, double newWidth, double newHeight)
{
    width = newWidth;
    height = newHeight;
    setHitbox(newWidth, newHeight);
    double hw = std::floor(newWidth * 0.5);
    double hh = std::floor(newHeight * 0.5);
    // Texture v runs upward while y runs down from the top, hence the subtraction from 1 below.
    // With a 256 x 128 image, x 64, y 32 and size 64 x 32 give u 0.25 to 0.5 and v 0.75 down to
    // 0.5.
    double pixelU = 1.0 / imageWidth;
    double pixelV = 1.0 / imageHeight;
    double u0 = x * pixelU;
    double u1 = u0 + newWidth * pixelU;
    double vTop = 1 - y * pixelV;
    double vBottom = vTop - newHeight * pixelV;
    if (Polygon* quad = rectangleQuad()) {
        placeRectangleCorners(quad, hw, hh);
        quad->getVertex(0)->setTexCoord(u0, vTop);
        quad->getVertex(1)->setTexCoord(u1, vTop);
        quad->getVertex(2)->setTexCoord(u1, vBottom);
        quad->getVertex(3)->setTexCoord(u0, vBottom);
        mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
        mesh->dirtyArray(RENDER_ARRAY_TEXCOORDS);
    } else {
        Logger::log("ScreenImage: no rectangle to place the image coordinates on (its shape or mesh was changed)\n");
    }
    rebuildTransformMatrix();
    dirtyMatrix(true);
}

} // namespace Korvid
