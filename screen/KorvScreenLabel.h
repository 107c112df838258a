#pragma once

#include "KorvColor.h"
#include "KorvScreenImage.h"
#include "KorvScreenShape.h"
#include "KorvWatched.h"

namespace Korvid {

class Label;

// A rectangle showing one line of text rendered by a Label, with an optional blurred
// drop shadow drawn after it as its child. Top-left position mode.
class ScreenLabel : public ScreenShape {
public:
    // A font name that names no font gives a label without text (1 x 1, untextured).
    ScreenLabel(
        const String& text, int size, const String& fontName = "sans", int antiAliasMode = 0, bool premultiply = false);
    ~ScreenLabel() override;

    Label* getLabel() const { return label; }
    const String& getText() const;
    void setText(const String& text);
    // Replaces the texture with one of the label's current image and sizes the entity to it.
    void updateTexture();
    // Replaces any earlier shadow: a blurred copy of the text tinted `color`, offset from the label.
    void addDropShadow(Color color, double blurSize, double offsetX, double offsetY);
    ScreenImage* getDropShadow() const { return dropShadowImage; }

    void Render() override;

    // The text is drawn moved down by its font size less its baseline adjustment.
    bool positionAtBaseline = true;

private:
    // The blur of a drop shadow of `image`, from the size a caller asked for.
    static int shadowBlurRadius(const Image& image, double blurSize);
    void removeDropShadow();

    // Owned.
    Label* label;
    // Owned and listed as a child; watched, as a script may delete it.
    Watched<ScreenImage> dropShadowImage;
};

} // namespace Korvid
