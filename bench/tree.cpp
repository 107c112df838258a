// Selecting and expanding in tree containers of 2,000 nodes with the default theme: a flat
// tree (every node a child of the root) and a deep one (chains 50 levels deep below the
// root). Every layout climbs to the root, so these are the widget's worst paths.

#include "KorvBenchWindow.h"
#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvResourceManager.h"
#include "KorvUITheme.h"
#include "KorvUITree.h"
#include "KorvUITreeContainer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

constexpr int NODE_COUNT = 2000;
constexpr int CHAIN_DEPTH = 50;
const char* const ICON = "UIThemes/default/file_icon.png";

enum Shape : int { FLAT = 0, DEEP = 1 };

// The theme and its font, loaded once for the whole program.
void loadTheme()
{
    static KorvBench::BenchWindow window(800, 600);
    static const bool loaded = [] {
        CoreServices* services = CoreServices::getInstance();
        const std::string themes = std::string(KORV_SOURCE_DIR) + "/content/pak/UIThemes";
        services->getResourceManager()->addArchive(themes.c_str());
        services->getConfig()->loadConfig(UITheme::NAMESPACE, "UIThemes/default/theme.xml");
        services->getFontManager()->registerFont("mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        return true;
    }();
    (void)loaded;
}

// A container whose root holds NODE_COUNT nodes below it, every node expanded. `roots`
// holds the root alone; `leaves` the nodes at the bottom: every node of the flat tree, the
// chain ends of the deep one; `middles` the nodes halfway down the chains (the flat tree's
// nodes again).
struct ExpandedTree {
    explicit ExpandedTree(Shape shape)
    {
        loadTheme();
        container = std::make_unique<UITreeContainer>(ICON, "root", 300, 400);
        UITree* root = container->getRootNode();
        roots.push_back(root);
        root->toggleCollapsed();
        UITree* parent = root;
        for (int i = 0; i < NODE_COUNT; ++i) {
            const int level = shape == FLAT ? 0 : i % CHAIN_DEPTH;
            if (level == 0)
                parent = root;
            UITree* node = parent->addTreeChild(ICON, "node");
            if (shape == DEEP) {
                node->toggleCollapsed();
                parent = node;
            }
            if (level == CHAIN_DEPTH / 2 || shape == FLAT)
                middles.push_back(node);
            if (level == CHAIN_DEPTH - 1 || shape == FLAT)
                leaves.push_back(node);
        }
    }

    std::unique_ptr<UITreeContainer> container;
    std::vector<UITree*> roots;
    std::vector<UITree*> leaves;
    std::vector<UITree*> middles;
};

// Runs the operation on the nodes of the list in turn, on the tree of the benchmark's shape.
void runInTurn(benchmark::State& state, std::vector<UITree*> ExpandedTree::*nodes, void (UITree::*operation)())
{
    const auto shape = static_cast<Shape>(state.range(0));
    ExpandedTree tree(shape);
    const std::vector<UITree*>& list = tree.*nodes;
    size_t next = 0;
    for (auto _ : state) {
        (list[next]->*operation)();
        next = (next + 1) % list.size();
    }
    state.SetLabel(shape == FLAT ? "flat" : "50 deep");
}

// Selects the next bottom node: every node of the tree is visited, the one selected before laid out.
void BM_TreeSelect(benchmark::State& state)
{
    runInTurn(state, &ExpandedTree::leaves, &UITree::setSelected);
}
BENCHMARK(BM_TreeSelect)->Arg(FLAT)->Arg(DEEP)->Unit(benchmark::kMillisecond);

// Collapses or expands the root: its children are stacked or hidden.
void BM_TreeExpandRoot(benchmark::State& state)
{
    runInTurn(state, &ExpandedTree::roots, &UITree::toggleCollapsed);
}
BENCHMARK(BM_TreeExpandRoot)->Arg(FLAT)->Arg(DEEP)->Unit(benchmark::kMicrosecond);

// Collapses or expands a node halfway down: the layout climbs through its ancestors.
void BM_TreeExpandInside(benchmark::State& state)
{
    runInTurn(state, &ExpandedTree::middles, &UITree::toggleCollapsed);
}
BENCHMARK(BM_TreeExpandInside)->Arg(FLAT)->Arg(DEEP)->Unit(benchmark::kMicrosecond);

} // namespace
