// What a burst of saves leaves the process while the disk's syncs of its files wait.
#include "KorvReplacingFile.h"
#include "KorvTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Files saved in one burst, more than the descriptors left for them.
constexpr int SAVES = 400;
// Files a game holds open beside its saves (a streamed sound, a font, a loading picture).
constexpr int OTHER_FILES = 32;

// Opens that many files at once; whether all opened.
bool otherFilesOpen()
{
    std::vector<int> descriptors;
    for (int i = 0; i < OTHER_FILES; ++i)
        descriptors.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const bool opened = std::count(descriptors.begin(), descriptors.end(), -1) == 0;
    for (int descriptor : descriptors)
        close(descriptor);
    return opened;
}

TEST(ReplacingFile, ABurstOfSavesOfManyFilesLeavesTheGameDescriptorsForItsOtherFiles)
{
    const KorvTest::TempDir folder;
    const auto opened = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    // Room for the other files, and for the files of the burst (new ones and those they
    // replaced) that wait for the sync thread and those it has taken up.
    rlimit limit = previous;
    limit.rlim_cur = static_cast<rlim_t>(opened) + OTHER_FILES + 270;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    int saved = 0, othersOpened = 0;
    // Each file made, then replaced.
    for (const char* bytes : {"old", "new"}) {
        for (int i = 0; i < SAVES; ++i) {
            saved += Korvid::ReplacingFile::replace(folder.file("save" + std::to_string(i)), bytes, 3) ? 1 : 0;
            othersOpened += otherFilesOpen() ? 1 : 0;
        }
    }
    setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_EQ(saved, 2 * SAVES);
    EXPECT_EQ(othersOpened, 2 * SAVES);
    EXPECT_EQ(KorvTest::readFile(folder.file("save" + std::to_string(SAVES - 1))), "new");
}

} // namespace
