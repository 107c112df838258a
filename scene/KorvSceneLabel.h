#pragma once

#include "KorvScenePrimitive.h"

namespace Korvid {

class Label;

// A line of text on a vertical plane centred on the origin: the rendered text image
// becomes a managed texture and the plane is sized to it, `scale` world units a pixel.
class SceneLabel : public ScenePrimitive {
public:
    // A font the font manager does not know gives a label that draws no text.
    SceneLabel(const String& fontName, const String& text, int size, double scale, int antiAliasMode, bool premultiply);
    // Deletes the label and hands its last texture back to the material manager.
    ~SceneLabel() override;

    // Renders the text again, replaces the texture (also in the material's binding) and
    // rebuilds the plane; the bounding radius becomes the plane's width.
    void setText(const String& text);
    Label* getLabel() const { return label; }
    // A font size given as a real, truncated; sizes no int holds give 0.
    static int fontSize(double size);

    double labelScale;

private:
    // Hands the current texture back to the material manager.
    void releaseTexture();

    // Owned: scripts reach it only through borrowed handles, which let go.
    Label* label = nullptr;
};

} // namespace Korvid
