#include "KorvCoreServices.h"
#include "KorvDeferredDeletion.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"
#include "KorvScreenManager.h"
#include "KorvTestCore.h"
#include "KorvWatched.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvid;

namespace {

// An object deleted while the engine calls script code goes at the hub's next update, unless
// something deletes it first; its end is announced at once, and an entity leaves its parents.
TEST(DeferredDeletion, AnObjectGoesAtTheHubsNextUpdateUnlessSomethingDeletesItFirst)
{
    KorvTest::TestCore core;
    ScreenEntity parent;
    auto* kept = new ScreenEntity();
    auto* taken = new ScreenEntity();
    parent.addChild(kept);
    parent.addChild(taken);
    parent.addChild(kept);
    const Watched<ScreenEntity> keptWatch(kept);
    {
        const DeferredDeletion::ScriptCall script;
        DeferredDeletion::deleteNowOrLater(kept);
        DeferredDeletion::deleteNowOrLater(taken);
        DeferredDeletion::deleteNowOrLater(kept);
    }
    EXPECT_EQ(DeferredDeletion::pendingCount(), 2);
    EXPECT_FALSE(keptWatch) << "its end is announced";
    EXPECT_TRUE(kept->isEnding());
    EXPECT_EQ(parent.getNumChildren(), 0u);
    EXPECT_EQ(kept->getParentEntity(), nullptr);
    const Watched<ScreenEntity> keptAgain(kept);
    delete taken;
    EXPECT_EQ(DeferredDeletion::pendingCount(), 1);
    core.updateCore();
    EXPECT_FALSE(keptAgain);
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
}

TEST(DeferredDeletion, OutsideAScriptCallAnObjectGoesAtOnce)
{
    KorvTest::TestCore core;
    auto* entity = new ScreenEntity();
    const Watched<ScreenEntity> watch(entity);
    DeferredDeletion::deleteNowOrLater(entity);
    EXPECT_FALSE(watch);
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
}

// A screen still queued when the hub ends goes first, while the screen manager it leaves lives.
TEST(DeferredDeletion, WhatIsQueuedWhenTheHubEndsGoesBeforeItsManagers)
{
    auto core = std::make_unique<KorvTest::TestCore>();
    auto* screen = new Screen();
    const Watched<Screen> watch(screen);
    {
        const DeferredDeletion::ScriptCall script;
        DeferredDeletion::deleteNowOrLater(screen);
    }
    EXPECT_FALSE(CoreServices::getInstance()->getScreenManager()->lists(screen)) << "it left at once";
    const Watched<Screen> queued(screen);
    core.reset();
    EXPECT_FALSE(queued);
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
}

} // namespace
