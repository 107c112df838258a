/*
 * Turns a string into a textured quad: the label renders the text, the material manager makes a
 * texture of the image, and a plane measured from the label replaces the mesh. The constructor and
 * later changes of text both go through setText, so texture, mesh and bounds change together.
 */
#include "KorvSceneLabel.h"

#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvLabel.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"

#include <limits>

namespace Korvid {

SceneLabel::SceneLabel(
    const String& fontName, const String& text, int size, double scale, int antiAliasMode, bool premultiply)
    : ScenePrimitive(PRIMITIVE_PLANE, 1, 1, 1, 0, 0)
    , labelScale(scale)
{
    Font* font = CoreServices::getInstance()->getFontManager()->getFontByName(fontName);
    label = new Label(font, text, size, antiAliasMode, premultiply);
    setText(text);
}

SceneLabel::~SceneLabel()
{
    announceEnd();
    releaseTexture();
    delete label;
}

int SceneLabel::fontSize(double size)
{
    // Written as a negated range test so that NaN fails it too and gives 0. 12.9 gives 12, and
    // -0.5 truncates to 0.
    if (!(size > -1.0 && size < static_cast<double>(std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int>(size);
}

void SceneLabel::releaseTexture()
{
    if (!texture)
        return;
    CoreServices::getInstance()->getMaterialManager()->deleteTexture(texture);
    texture.reset();
}

void SceneLabel::setText(const String& text)
{
    releaseTexture();
    label->setText(text);
    texture = CoreServices::getInstance()->getMaterialManager()->createTextureFromLabel(label, false, true);
    if (localShaderOptions) {
        localShaderOptions->clearTexture("diffuse");
        localShaderOptions->addTexture("diffuse", texture);
    }

    // A label of 200 by 50 pixels at scale 0.01 gives a plane of 2 by 0.5 and a radius of 2.
    const double width = static_cast<double>(label->getWidth()) * labelScale;
    const double height = static_cast<double>(label->getHeight()) * labelScale;
    replaceOwnMesh(new Mesh(MESH_QUADS));
    mesh->createVPlane(width, height);
    bBox = Vector3(width, height, 0);
    if (useVertexBuffer)
        CoreServices::getInstance()->getRenderer()->createVertexBufferForMesh(mesh);
    bBoxRadius = width;
}

} // namespace Korvid
