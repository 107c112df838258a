/*
 * Makes timers and the timer manager available to Lua through one table of generated functions.
 */
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvTimer.h"
#include "KorvTimerManager.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// Both classes share the table, so the null pair comes after the last TimerManager row and new
// rows go above it. The Timer constructor names no defaults, so a script passes both the bool and
// the int.
const luaL_Reg timerRows[] = {
    {"Timer", construct<Timer, bool, int>},
    {"Timer_getElapsedf", method<&Timer::getElapsedf>},
    {"Timer_getTicks", method<&Timer::getTicks>},
    {"Timer_hasElapsed", method<&Timer::hasElapsed>},
    {"Timer_isPaused", method<&Timer::isPaused>},
    {"Timer_Pause", method<&Timer::Pause>},
    {"Timer_Reset", method<&Timer::Reset>},
    {"Timer_setTimerInterval", method<&Timer::setTimerInterval>},
    {"Timer_Update", method<&Timer::Update>},
    {"delete_Timer", destroy<Timer>},
    {"TimerManager", construct<TimerManager>},
    {"TimerManager_addTimer", method<&TimerManager::addTimer>},
    {"TimerManager_removeTimer", method<&TimerManager::removeTimer>},
    {"TimerManager_Update", method<&TimerManager::Update>},
    {"delete_TimerManager", destroy<TimerManager>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
