/*
 * Turns text into a texture and shows it on a rectangle of the same size. A Label renders the
 * text; setText passes the new text to it and calls updateTexture, which swaps the texture and
 * resizes the rectangle and hit box. The drop shadow is a blurred copy of the pixels at the moment
 * it is added, so later text changes do not reach it.
 */
#include "KorvScreenLabel.h"

#include "KorvCoreServices.h"
#include "KorvFont.h"
#include "KorvFontManager.h"
#include "KorvLabel.h"
#include "KorvLogger.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"
#include "KorvScreenImage.h"
#include "KorvTexture.h"

#include <algorithm>
#include <cmath>

namespace Korvid {

ScreenLabel::ScreenLabel(const String& text, int size, const String& fontName, int antiAliasMode, bool premultiply)
    : ScreenShape(SHAPE_RECT, 1, 1, 0, 0)
{
    Font* font = CoreServices::getInstance()->getFontManager()->getFontByName(fontName);
    label = new Label(font, text, size, antiAliasMode, premultiply);
    updateTexture();
    setPositionMode(POSITION_TOPLEFT);
    // Keeps the label's own colour from tinting the shadow, a child with its own colour.
    colorAffectsChildren = false;
    positionAtBaseline = true;
}

ScreenLabel::~ScreenLabel()
{
    announceEnd();
    removeDropShadow();
    delete label;
}

const String& ScreenLabel::getText() const
{
    return label->getText();
}

void ScreenLabel::setText(const String& text)
{
    label->setText(text);
    updateTexture();
}

void ScreenLabel::updateTexture()
{
    MaterialManager* materials = CoreServices::getInstance()->getMaterialManager();
    if (texture) {
        materials->deleteTexture(texture);
        texture = nullptr;
    }
    Font* font = label->getFont();
    // Without a usable font the old texture is already gone and the size stays as it was.
    if (!font || !font->isValid())
        return;
    texture = materials->createTextureFromLabel(label, true, false);
    width = label->getWidth();
    height = label->getHeight();
    setHitbox(width, height);
    setShapeSize(width, height);
}

void ScreenLabel::removeDropShadow()
{
    ScreenImage* shadow = dropShadowImage;
    if (!shadow)
        return;
    removeChild(shadow);
    delete shadow;
}

int ScreenLabel::shadowBlurRadius(const Image& image, double blurSize)
{
    // Tested first because clamp would pass a NaN on, and converting that to int is undefined.
    if (std::isnan(blurSize)) {
        Logger::log("Drop shadow: a blur size that is no number, the shadow is not blurred\n");
        return 0;
    }
    // A blur wider than the image changes nothing more.
    const int widest = std::max(image.getWidth(), image.getHeight());
    // For a 200 x 40 image, 500 becomes 200, -3 becomes 0 and 4.7 is cut to 4.
    return static_cast<int>(std::clamp(blurSize, 0.0, static_cast<double>(widest)));
}

void ScreenLabel::addDropShadow(Color color, double blurSize, double offsetX, double offsetY)
{
    removeDropShadow();
    auto* blurred = new Image(label);
    blurred->fastBlur(shadowBlurRadius(*blurred, blurSize));
    auto* shadow = new ScreenImage(blurred);
    delete blurred;
    dropShadowImage = shadow;
    addChild(shadow);
    shadow->setColor(color);
    shadow->setPositionMode(POSITION_TOPLEFT);
    // The copy keeps the label's bottom-row-first pixels, so the image's own texture
    // coordinates already show it upright: flipping them would stand the shadow on its head.
    shadow->setPosition(offsetX, offsetY);
}

void ScreenLabel::Render()
{
    if (positionAtBaseline) {
        Renderer* target = CoreServices::getInstance()->getRenderer();
        // With size 24 and a baseline adjustment of 20 the text moves down by 4.
        target->translate2D(0, static_cast<double>(label->getSize()) - label->getBaselineAdjust());
    }
    ScreenShape::Render();
}

} // namespace Korvid
