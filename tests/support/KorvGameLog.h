#pragma once

#include "KorvLogger.h"

#include <string>
#include <vector>

namespace KorvTest {

// The lines the engine gives the game's log (Logger::logForGame) while one lives.
class GameLog {
public:
    GameLog()
        : previous(Korvid::Logger::setGameLog(keep))
    {
        kept().clear();
    }
    ~GameLog() { Korvid::Logger::setGameLog(previous); }
    GameLog(const GameLog&) = delete;
    GameLog& operator=(const GameLog&) = delete;

    const std::vector<std::string>& lines() const { return kept(); }

private:
    static std::vector<std::string>& kept()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void keep(const char* line) { kept().push_back(line); }

    Korvid::Logger::GameLog previous;
};

} // namespace KorvTest
