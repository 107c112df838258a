/*
 * Seeds mesh files from a quad box and a triangle sphere that Mesh saves itself, and loads each
 * input into a fresh triangle mesh.
 */
#include "KorvFuzz.h"

#include "KorvMesh.h"

using namespace Korvid;

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    Mesh box(MESH_QUADS);
    box.createBox(1, 2, 3);
    Mesh sphere(MESH_TRIANGLES);
    sphere.createSphere(1, 4, 5);
    return {writtenBy([&](const std::string& path) { return box.saveToFile(path); }),
        writtenBy([&](const std::string& path) { return sphere.saveToFile(path); })};
}

void KorvFuzz::read(const Bytes& input)
{
    Mesh mesh(MESH_TRIANGLES);
    mesh.loadMesh(inputFile(input));
}
