/*
 * Seeds and loads configuration files: the seed is one section with a text value holding markup
 * characters and two numbers, and each input goes into a fresh Config.
 */
#include "KorvFuzz.h"

#include "KorvConfig.h"

using namespace Korvid;

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    Config config;
    config.setStringValue("game", "title", "a <quoted> name");
    config.setNumericValue("game", "volume", 0.75);
    config.setNumericValue("game", "width", 1280);
    return {writtenBy([&](const std::string& path) { return config.saveConfig("game", path); })};
}

void KorvFuzz::read(const Bytes& input)
{
    Config config;
    config.loadConfig("game", inputFile(input));
}
