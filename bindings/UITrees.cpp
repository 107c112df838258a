/*
 * Binds tree nodes, their container and the tree event in one table of Lua entries. Constructors
 * and methods share the same marks for arguments that name a file or may be left out.
 */
#include "KorvScriptOwnership.h"
#include "KorvUITree.h"
#include "KorvUITreeContainer.h"
#include "KorvUITreeEvent.h"
#include "UIRows.h"

// The tree node, the tree container and the tree event.
namespace Korvid::UIModule {

using namespace Script;

namespace {

// A file name, a label and 20 reach the UITree constructor with 0.0 as the fourth argument.
// UITreeContainer takes the same types but has no such default, so it needs all four.
constexpr auto nodeDefaults = defaults(namesFile<0>, optional<3>(0.0));
// Positions skip the node itself: 0 is the first argument after the handle, and a call with two
// arguments passes nullptr as the third.
constexpr auto childDefaults = defaults(namesFile<0>, optional<2>(nullptr));

} // namespace

// Four entries take a file name as their first argument and carry the mark for it: UITree,
// addTreeChild, setIcon and UITreeContainer. The node has its own Resize row because its script
// base is ScreenEntity, not UIElement.
const luaL_Reg treeRows[] = {
    {"UITree", constructWith<UITree, nodeDefaults, String, String, double, double>},
    {"UITree_addTreeChild", method<&UITree::addTreeChild, childDefaults>},
    {"UITree_removeTreeChild", method<&UITree::removeTreeChild>},
    {"UITree_clearTree", method<&UITree::clearTree>},
    {"UITree_getTreeChild", method<&UITree::getTreeChild>},
    {"UITree_getNumTreeChildren", method<&UITree::getNumTreeChildren>},
    {"UITree_refreshTree", method<&UITree::refreshTree>},
    {"UITree_toggleCollapsed", method<&UITree::toggleCollapsed>},
    {"UITree_isCollapsed", method<&UITree::isCollapsed>},
    {"UITree_setSelected", method<&UITree::setSelected>},
    {"UITree_clearSelection", method<&UITree::clearSelection>},
    {"UITree_getSelectedNode", method<&UITree::getSelectedNode>},
    {"UITree_setParent", method<&UITree::setParent>},
    {"UITree_setUserData", method<&UITree::setUserData>},
    {"UITree_getUserData", viewMethod<&UITree::getUserData>},
    {"UITree_getTreeHeight", method<&UITree::getTreeHeight>},
    {"UITree_setIcon", method<&UITree::setIcon, namesFile<0>>},
    {"UITree_getLabelText", method<&UITree::getLabelText>},
    {"UITree_setLabelText", method<&UITree::setLabelText>},
    {"UITree_Resize", method<&UITree::Resize>},
    {"UITree_Update", method<&UITree::Update>},
    {"UITree_get_handleRotation", get<&UITree::handleRotation>},
    {"UITree_set_handleRotation", set<&UITree::handleRotation>},
    {"delete_UITree", destroy<UITree>},
    {"UITreeContainer", constructWith<UITreeContainer, namesFile<0>, String, String, double, double>},
    {"UITreeContainer_getRootNode", method<&UITreeContainer::getRootNode>},
    {"UITreeContainer_Resize", method<&UITreeContainer::Resize>},
    {"delete_UITreeContainer", destroy<UITreeContainer>},
    {"UITreeEvent", construct<UITreeEvent, UITree*>},
    {"delete_UITreeEvent", destroy<UITreeEvent>},
    {nullptr, nullptr},
};

} // namespace Korvid::UIModule
