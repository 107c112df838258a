#pragma once

#include "KorvEventDispatcher.h"
#include "KorvFollowed.h"

#include <vector>

namespace Korvid {

class Screen;

// Keeps the screens in the order they were added, draws the enabled ones once per
// frame and hands every input event the hub passes on to every screen. The screens
// are not owned, except those deletedWithHolder (a script let go of them). A screen
// that ends leaves the list; one that a screen's drawing or input deletes is not
// reached again.
class ScreenManager : public EventDispatcher {
public:
    ScreenManager() = default;
    // Deletes each listed screen that is deletedWithHolder once, from the live list.
    ~ScreenManager() override;

    // Gives the screen the hub's renderer and appends it; a screen added twice is listed twice.
    void addScreen(Screen* screen);
    // Removes every entry of the screen.
    void removeScreen(Screen* screen);
    bool lists(const Screen* screen) const;

    // Hands the hub's input event, unchanged, to every screen in list order; any other
    // kind of event is ignored.
    void handleEvent(Event* event) override;
    // Draws every enabled screen under its 2D projection.
    void Update();

private:
    // Drops every entry of a screen that ended; it is not read.
    void forgetScreen(Screen* screen);

    // Listed, not owned, each watched.
    std::vector<Screen*> screens;
    Followed<&ScreenManager::forgetScreen> screenWatches{this};
};

} // namespace Korvid
