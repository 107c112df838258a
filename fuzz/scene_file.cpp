/*
 * Seeds a scene file by saving a small scene built in memory, and loads each input into an empty
 * scene. Both ways run with a recording renderer installed on the hub.
 */
#include "KorvFuzz.h"

#include "KorvFileScene.h"
#include "KorvHubRenderer.h"
#include "KorvMesh.h"
#include "KorvRecordingRenderer.h"
#include "KorvSceneMesh.h"

using namespace Korvid;

using KorvTest::FileScene;

// A scene with lightmaps, one box mesh with properties and one custom entity.
std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    KorvTest::RecordingRenderer renderer;
    KorvTest::HubRenderer installed(&renderer);
    FileScene scene;
    scene.hasLightmaps = true;
    auto* box = new SceneMesh(MESH_QUADS);
    box->getMesh()->createBox(1, 1, 1);
    box->addEntityProp("vertexnormals", "false");
    box->addEntityProp("collision", "mesh");
    scene.addStatic(box);
    auto* custom = new SceneEntity();
    custom->custEntityType = "spawn";
    custom->addEntityProp("team", "red");
    scene.addCustom(custom);
    return {writtenBy([&](const std::string& path) { return scene.saveScene(path); })};
}

void KorvFuzz::read(const Bytes& input)
{
    // The renderer and its installation are declared before the scene so that they outlive it: the
    // scene is destroyed first, then the installation, then the renderer.
    KorvTest::RecordingRenderer renderer;
    KorvTest::HubRenderer installed(&renderer);
    FileScene scene;
    scene.loadScene(inputFile(input));
}
