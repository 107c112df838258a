#pragma once

#include "KorvCoreServices.h"
#include "KorvMaterial.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvRenderer.h"
#include "KorvSceneEntity.h"
#include "KorvSceneManager.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace KorvTest {

using Log = std::vector<std::string>;

// A scene entity that writes "<name> update" and "<name> render" to a log, and
// "<name> deleted" when it goes.
class LoggingEntity : public Korvid::SceneEntity {
public:
    LoggingEntity(Log& log, std::string name)
        : log(log)
        , name(std::move(name))
    {
    }
    ~LoggingEntity() override { log.push_back(name + " deleted"); }
    void Update() override { log.push_back(name + " update"); }
    void Render() override { log.push_back(name + " render"); }

    Log& log;
    std::string name;
};

// A square of the given side in the x-y plane, facing +z, or a closed box of that side,
// drawn in the entity's colour with an optional texture or one material pass. Its
// bounding radius covers the square.
class SquareEntity : public Korvid::SceneEntity {
public:
    enum Shape { FLAT, BOX };

    explicit SquareEntity(double side, Shape shape = FLAT)
        : mesh(Korvid::MESH_QUADS)
    {
        const double half = side / 2;
        if (shape == BOX) {
            mesh.createBox(side, side, side);
        } else {
            auto* polygon = new Korvid::Polygon();
            polygon->addVertex(-half, -half, 0, 0, 0);
            polygon->addVertex(half, -half, 0, 1, 0);
            polygon->addVertex(half, half, 0, 1, 1);
            polygon->addVertex(-half, half, 0, 0, 1);
            mesh.addPolygon(polygon);
        }
        setBBoxRadius(mesh.getRadius());
    }

    void Render() override
    {
        Korvid::Renderer* renderer = Korvid::CoreServices::getInstance()->getRenderer();
        if (material)
            renderer->applyMaterial(material, nullptr, 0);
        else
            renderer->setTexture(texture);
        renderer->pushDataArrayForMesh(&mesh, Korvid::RENDER_ARRAY_POSITIONS);
        renderer->pushDataArrayForMesh(&mesh, Korvid::RENDER_ARRAY_NORMALS);
        renderer->pushDataArrayForMesh(&mesh, Korvid::RENDER_ARRAY_TEXCOORDS);
        renderer->drawArrays(mesh.getMeshType());
        if (material)
            renderer->clearShader();
        renderer->setTexture(nullptr);
    }

    Korvid::Mesh mesh;
    Korvid::Texture* texture = nullptr;
    Korvid::Material* material = nullptr;
};

// A texture renderer that keeps the fog settings it is handed and answers a projection
// matrix the test sets.
class SceneRenderer : public TextureRenderer {
public:
    struct Fog {
        bool enabled = false;
        int mode = -1;
        Korvid::Color color;
        double density = -1, start = -1, end = -1;
    };

    SceneRenderer() = default;
    explicit SceneRenderer(Log& frameLog)
        : TextureRenderer(frameLog)
    {
    }

    void enableFog(bool enabled) override
    {
        TextureRenderer::enableFog(enabled);
        fog.enabled = enabled;
    }
    void setFogProperties(int mode, Korvid::Color color, double density, double start, double end) override
    {
        TextureRenderer::setFogProperties(mode, color, density, start, end);
        fog = {fog.enabled, mode, color, density, start, end};
    }
    Korvid::Matrix4 getProjectionMatrix() override { return projection; }

    using Renderer::lightingEnabled;

    Fog fog;
    Korvid::Matrix4 projection;
};

// The hub with a scene renderer sharing the test's frame log; the hub goes with the
// fixture, so every test starts with an empty scene manager.
class SceneTest : public ::testing::Test {
protected:
    SceneTest()
        : renderer(log)
    {
        Korvid::CoreServices::getInstance()->setRenderer(&renderer);
    }
    ~SceneTest() override { delete Korvid::CoreServices::getInstance(); }

    static Korvid::SceneManager* manager() { return Korvid::CoreServices::getInstance()->getSceneManager(); }
    int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

    Log log;
    SceneRenderer renderer;
};

} // namespace KorvTest
