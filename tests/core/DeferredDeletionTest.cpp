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

TEST(DeferredDeletion, AnObjectGoesAtTheHubsNextUpdateUnlessSomethingDeletesItFirst)
{
    KorvTest::TestCore core;
    auto* kept = new ScreenEntity();
    auto* taken = new ScreenEntity();
    const Watched<ScreenEntity> keptWatch(kept);
    const Watched<ScreenEntity> takenWatch(taken);
    DeferredDeletion::deleteLater(kept);
    DeferredDeletion::deleteLater(taken);
    DeferredDeletion::deleteLater(kept);
    EXPECT_EQ(DeferredDeletion::pendingCount(), 2);
    delete taken;
    EXPECT_EQ(DeferredDeletion::pendingCount(), 1);
    EXPECT_TRUE(keptWatch);
    core.updateCore();
    EXPECT_FALSE(keptWatch);
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
}

// A screen still queued when the hub ends goes first, while the screen manager it leaves lives.
TEST(DeferredDeletion, WhatIsQueuedWhenTheHubEndsGoesBeforeItsManagers)
{
    auto core = std::make_unique<KorvTest::TestCore>();
    auto* screen = new Screen();
    const Watched<Screen> watch(screen);
    DeferredDeletion::deleteLater(screen);
    ASSERT_TRUE(CoreServices::getInstance()->getScreenManager()->lists(screen));
    core.reset();
    EXPECT_FALSE(watch);
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
}

} // namespace
