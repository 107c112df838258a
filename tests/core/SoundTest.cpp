/*
 * Tests sound loading and playback in three layers. First the WAVE reader runs on byte strings
 * built in memory, both well formed and damaged. Then Sound objects run against a live
 * SoundManager, with files written to a temporary folder, checking durations, logs and leftover
 * OpenAL errors. Last come scenarios that need other OpenAL settings: each sets environment
 * variables, runs in a child process, and reports back through its exit code and stderr. In all of
 * them a manager has to exist before the sounds that use it.
 */
#include "KorvSound.h"
#include "KorvSoundManager.h"
#include "KorvWaveFile.h"

#include "KorvTestSound.h"
#include "KorvTestSupport.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

using namespace Korvid;

namespace {

// Copies by iterator range, so zero bytes inside the text are kept.
std::vector<unsigned char> bytesOf(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// ---- the WAVE reader alone ----

struct WaveCase {
    const char* name;
    std::string file;
    bool playable;
    // Compared as a prefix only, so an entry may leave out the tail of a longer message.
    const char* errorStart; // the start of the error, when refused
};

// The playable files all carry 100 stereo frames of 16-bit samples, 100 * 2 * 2 = 400 bytes. The
// refused ones change one thing each. The cuts count from the plain layout, 12 bytes of RIFF
// header, 24 of format chunk and 8 of data header: keeping 36 bytes removes the data chunk
// entirely, while keeping 100 leaves its header and only 56 of the 400 bytes. Header literals with
// embedded zeros pass their length of 12, since they would otherwise end at the first zero.
std::vector<WaveCase> waveCases()
{
    const std::string pcm = KorvTest::squareWave(100, 2, 10);
    const std::string list = KorvTest::riffChunk("LIST", "INFOISFT\x05\x00\x00\x00test");
    return {
        {"Plain", KorvTest::waveFile(pcm, 2, 44100, 16), true, ""},
        {"ExtendedFormat", KorvTest::waveFile(pcm, 2, 44100, 16, 18), true, ""},
        {"ExtensibleFormat", KorvTest::waveFile(pcm, 2, 44100, 16, 40), true, ""},
        {"ListBeforeData", KorvTest::waveFile(pcm, 2, 44100, 16, 16, list), true, ""},
        {"OddChunkBeforeData", KorvTest::waveFile(pcm, 2, 44100, 16, 16, KorvTest::riffChunk("junk", "abc")), true, ""},
        {"NotRiff", "RIFX" + KorvTest::waveFile(pcm, 2, 44100, 16).substr(4), false,
            "LoadWav: Wrong wav file format. This file is not a .wav file (no RIFF magic)"},
        {"NotWave", KorvTest::waveFile(pcm, 2, 44100, 16).replace(8, 4, "AVI "), false,
            "LoadWav: Wrong wav file format. This file is not a .wav file (no WAVE format)"},
        {"FloatSamples", KorvTest::waveFile(pcm, 2, 44100, 32, 16, "", 3), false,
            "LoadWav: Wrong wav file format. This file is not a .wav file (audio format is not PCM)"},
        {"TwentyFourBit", KorvTest::waveFile(pcm, 2, 44100, 24), false, "LoadWav: Unsupported sample format"},
        {"SixChannels", KorvTest::waveFile(pcm, 6, 44100, 16), false, "LoadWav: Unsupported sample format"},
        {"NoData", KorvTest::waveFile(pcm, 2, 44100, 16).substr(0, 36), false,
            "LoadWav: Wrong wav file format. This file is not a .wav file (no data subchunk)"},
        {"TruncatedData", KorvTest::waveFile(pcm, 2, 44100, 16).substr(0, 100), false, "LoadWav: Cannot read wav file"},
        {"ShortFormat", std::string("RIFF\x20\x00\x00\x00WAVE", 12) + KorvTest::riffChunk("fmt ", std::string(8, '\1')),
            false, "Wrong wav file format. This file is not a .wav file ('fmt ' chunk too small"},
        {"DataBeforeFormat", std::string("RIFF\x20\x00\x00\x00WAVE", 12) + KorvTest::riffChunk("data", "abcd"), false,
            "LoadWav: Wrong wav file format. This file is not a .wav file (no 'fmt ' subchunk)"},
    };
}

class WaveReading : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveReading, ReadsPlayablePcmAndRefusesTheRest)
{
    WaveFile wave;
    const WaveCase& c = GetParam();
    EXPECT_EQ(wave.parse(bytesOf(c.file)), c.playable) << wave.error;
    if (c.playable) {
        EXPECT_EQ(wave.channels, 2);
        EXPECT_EQ(wave.sampleRate, 44100);
        EXPECT_EQ(wave.bitsPerSample, 16);
        // 400 bytes, not samples: the extra chunks in some of the files must not leak into the
        // sample data.
        EXPECT_EQ(wave.samples.size(), 400u);
    } else {
        // Searching backwards from position 0 can only match at position 0, so this is a
        // starts-with check.
        EXPECT_EQ(wave.error.rfind(c.errorStart, 0), 0u) << wave.error;
        // A refusal must leave no partial data behind, even when the format was read before the
        // fault was found.
        EXPECT_TRUE(wave.samples.empty());
    }
}

// The case name becomes part of the test name, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, WaveReading, ::testing::ValuesIn(waveCases()),
    [](const ::testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

TEST(WaveReadingCorruption, EveryTruncationAndMutationIsRefusedOrStaysInBounds)
{
    const std::string valid =
        KorvTest::waveFile(KorvTest::squareWave(64, 2, 8), 2, 22050, 16, 18, KorvTest::riffChunk("LIST", "INFO"));
    KorvTest::forEachCorruption(valid, 500, [](const KorvTest::Bytes& bytes) {
        WaveFile wave;
        // A damaged file may still parse, for example when only a sample byte changed. Then the
        // samples may not exceed the input's size and must form whole frames, which is 4 bytes
        // each for 16-bit stereo.
        if (wave.parse(bytesOf(bytes))) {
            EXPECT_LE(wave.samples.size(), bytes.size());
            EXPECT_EQ(wave.samples.size() % static_cast<size_t>(wave.channels * wave.bitsPerSample / 8), 0u);
        }
    });
}

// ---- sounds through OpenAL's null output ----

class SoundTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on an open
    // device.
    void SetUp() override
    {
        manager = std::make_unique<SoundManager>();
        ASSERT_TRUE(manager->hasDevice());
    }

    // Returns the full path for the Sound constructor. Writing a name again replaces the earlier
    // content, which the reload test relies on.
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        folder.write(name, bytes);
        return folder.file(name);
    }

    // Declared before the manager and so destroyed after it. Sounds local to a test body are gone
    // before either.
    KorvTest::TempDir folder;
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundTest, ManagerSetsUpTheListener)
{
    // OpenAL gives the orientation as two vectors in one array: elements 0 to 2 point forward, 3
    // to 5 point up. The defaults checked here are forward along -z and up along +y.
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_FLOAT_EQ(orientation[2], -1.0f);
    EXPECT_FLOAT_EQ(orientation[4], 1.0f);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE_CLAMPED);

    manager->setListenerOrientation(Vector3(1, 0, 0), Vector3(0, 1, 0));
    alGetListenerfv(AL_ORIENTATION, orientation);
    const ALfloat expected[6] = {1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(orientation[i], expected[i]);

    testing::internal::CaptureStderr();
    // Created while the fixture's manager is still alive, so it finds OpenAL already running and
    // says so in the log.
    SoundManager second;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("AL already initialized\n"), std::string::npos);
}

TEST_F(SoundTest, WaveSampleLengthsAndDuration)
{
    Sound stereo16(writeFile("a.wav", KorvTest::waveFile(KorvTest::squareWave(100, 2, 10), 2, 44100, 16)));
    // The length counts the samples of both channels: 100 frames * 2 = 200.
    EXPECT_EQ(stereo16.getSampleLength(), 200);

    Sound eightBit(writeFile("b.wav", KorvTest::waveFile(std::string(400, '\x80'), 2, 44100, 8)));
    // For 8-bit data the expected length is -1, not a count.
    EXPECT_EQ(eightBit.getSampleLength(), -1);

    // 44100 frames at 44100 Hz last exactly one second, which makes the seek positions below easy
    // to read.
    Sound second(writeFile("c.wav", KorvTest::waveFile(KorvTest::squareWave(44100, 2, 100), 2, 44100, 16)));
    EXPECT_DOUBLE_EQ(second.getPlaybackDuration(), 1.0);
    // Seeking exactly to the end must not leave an OpenAL error behind.
    second.seekTo(1.0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    second.Play(false);
    second.seekTo(0.5);
    second.seekTo(2.0); // past the end: ignored
    // The lower bound shows that the seek to 0.5 took effect and that the later one did not rewind
    // the sound. The upper bound leaves half a second of playback for the two reads.
    EXPECT_GE(second.getPlaybackTime(), 0.5);
    EXPECT_LT(second.getPlaybackTime(), 1.0);
}

TEST_F(SoundTest, ReloadKeepsVolumePitchAndDistances)
{
    std::string path = writeFile("s.wav", KorvTest::waveFile(KorvTest::squareWave(100, 1, 10), 1, 8000, 16));
    Sound sound(path);
    sound.setVolume(0.5);
    sound.setPitch(1.5);
    sound.setPositionalProperties(2.0, 50.0);
    ASSERT_NEAR(sound.getPlaybackDuration(), 100.0 / 8000.0, 1e-9);

    // Same path, three times the frames: the duration goes from 100 / 8000 = 0.0125 s to 300 /
    // 8000 = 0.0375 s, so data kept from the first load would show.
    writeFile("s.wav", KorvTest::waveFile(KorvTest::squareWave(300, 1, 10), 1, 8000, 16));
    sound.loadFile(path);
    EXPECT_NEAR(sound.getPlaybackDuration(), 300.0 / 8000.0, 1e-9) << "the reload reads the file again";
    EXPECT_DOUBLE_EQ(sound.getVolume(), 0.5);
    EXPECT_DOUBLE_EQ(sound.getPitch(), 1.5);
    EXPECT_DOUBLE_EQ(sound.getReferenceDistance(), 2.0);
    EXPECT_DOUBLE_EQ(sound.getMaxDistance(), 50.0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

std::vector<int16_t> rampSamples(int frames)
{
    std::vector<int16_t> samples;
    // A sawtooth that repeats every 200 samples, from -30000 up to 199 * 300 - 30000 = 29700, so
    // the cast to 16 bits never overflows.
    for (int i = 0; i < frames; ++i)
        samples.push_back(static_cast<int16_t>((i % 200) * 300 - 30000));
    return samples;
}

TEST_F(SoundTest, ContentDecidesTheReaderAndTheExtensionOnlyFallsBack)
{
    // Both encodings hold 800 mono frames at 8000 Hz, so whichever reader is picked, the duration
    // must be 0.1 s.
    const std::string wave = KorvTest::waveFile(KorvTest::squareWave(800, 1, 10), 1, 8000, 16);
    const std::string ogg = KorvTest::oggVorbisFile(rampSamples(800), 1, 8000);
    struct Case {
        const char* name;
        // A reference, not a copy: the two byte strings must outlive the loop over the cases.
        const std::string& bytes;
    };
    // Mixed-case, missing and plainly wrong extensions are all here, and each file must load by
    // its content without an error line.
    for (const Case& c : {Case{"mixed.Wav", wave}, Case{"nodot", wave}, Case{"misnamed.ogg", wave},
             Case{"tone.oga", ogg}, Case{"tone.OGA", ogg}, Case{"misnamed.wav", ogg}, Case{"plain", ogg}}) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        Sound sound(writeFile(c.name, c.bytes));
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("SOUND ERROR"), std::string::npos) << log;
        EXPECT_DOUBLE_EQ(sound.getPlaybackDuration(), 0.1);
        EXPECT_EQ(sound.getFileName(), String(folder.file(c.name)));
    }
}

TEST_F(SoundTest, FileThatIsNoSoundFailsWithOneLogLineAndLeavesNoALError)
{
    const std::string text = "just some text, long enough to hold a signature";
    struct Case {
        const char* name;
        const char* log;
    };
    // The text carries neither signature, so the extension picks the message: .wav and .oga report
    // their own reader's complaint, while other names get the general one.
    for (const Case& c : {Case{"notes.txt", "SOUND ERROR: Not a sound file (neither RIFF WAVE nor Ogg Vorbis): "},
             Case{"nodot", "SOUND ERROR: Not a sound file (neither RIFF WAVE nor Ogg Vorbis): "},
             Case{"text.wav",
                 "SOUND ERROR: LoadWav: Wrong wav file format. This file is not a .wav file (no RIFF magic): "},
             Case{"text.oga", "SOUND ERROR: LoadOgg: Not an Ogg Vorbis file: "}}) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        Sound sound(writeFile(c.name, text));
        EXPECT_DOUBLE_EQ(sound.getPlaybackDuration(), 0.0);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        sound.Play(false);
        // The capture also spans Play, and the whole text is compared, so playing a sound that
        // failed to load must not add a second line.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log + folder.file(c.name) + "\n");
    }
}

TEST_F(SoundTest, MissingFileFallsBackToTheDefaultSound)
{
    testing::internal::CaptureStderr();
    Sound sound(folder.file("absent.wav"));
    std::string log = testing::internal::GetCapturedStderr();
    // The name changes to that of the default sound, which cannot be loaded here either; the next
    // check expects its error line.
    EXPECT_EQ(sound.getFileName(), String("default/default.wav"));
    EXPECT_NE(log.find("SOUND ERROR: LoadWav: Could not load wav from default/default.wav"), std::string::npos);
    sound.Play(false); // silent, and harmless
}

TEST_F(SoundTest, CorruptWaveGivesNoBufferAndOneLogLine)
{
    // 120 bytes keep the 44 bytes of headers and 76 of the 400 data bytes, so the format is valid
    // and only the data falls short.
    std::string truncated = KorvTest::waveFile(KorvTest::squareWave(100, 2, 10), 2, 44100, 16).substr(0, 120);
    testing::internal::CaptureStderr();
    Sound sound(writeFile("cut.wav", truncated));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(KorvTest::occurrences(log, "SOUND ERROR: LoadWav: Cannot read wav file " + folder.file("cut.wav")), 1)
        << log;
    // Counting line ends as well rules out further messages of any other wording.
    EXPECT_EQ(KorvTest::occurrences(log, "\n"), 1) << log;
    EXPECT_DOUBLE_EQ(sound.getPlaybackDuration(), 0.0);
}

TEST_F(SoundTest, OggVorbisDecodesWholeAndCountsSamples)
{
    const std::vector<int16_t> samples = rampSamples(4410);
    Sound sound(writeFile("tone.ogg", KorvTest::oggVorbisFile(samples, 1, 44100)));
    // Vorbis is lossy, so the test checks the number of decoded samples and not their values: 4410
    // in mono, or 0.1 s at 44100 Hz.
    EXPECT_EQ(sound.getSampleLength(), 4410);
    EXPECT_NEAR(sound.getPlaybackDuration(), 0.1, 1e-9);
}

TEST_F(SoundTest, CorruptOggGivesNoBufferAndALogLine)
{
    const std::string valid = KorvTest::oggVorbisFile(rampSamples(4410), 2, 22050);
    // The first input is a real stream cut after 30 bytes; the second has the right signature with
    // nothing valid behind it. Both must end in one error line and a duration of zero.
    for (const std::string& broken : {valid.substr(0, 30), std::string("OggS not really")}) {
        testing::internal::CaptureStderr();
        Sound sound(writeFile("broken.ogg", broken));
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(KorvTest::occurrences(log, "SOUND ERROR: LoadOgg:"), 1) << log;
        EXPECT_EQ(KorvTest::occurrences(log, "\n"), 1) << log;
        EXPECT_DOUBLE_EQ(sound.getPlaybackDuration(), 0.0);
    }
}

TEST_F(SoundTest, OggCorruptionNeverCrashes)
{
    const std::string valid = KorvTest::oggVorbisFile(rampSamples(2000), 1, 8000);
    const std::string path = folder.file("fuzz.ogg");
    int mutationsLeft = 150;
    KorvTest::forEachCorruption(valid, mutationsLeft, [&](const KorvTest::Bytes& bytes) {
        // Inputs of the full length always run; those of another length run only when it is a
        // multiple of 7, so 700 bytes are tried and 701 are not.
        if (bytes.size() % 7 != 0 && bytes.size() != valid.size())
            return; // a sample of the truncations keeps the run short
        folder.write("fuzz.ogg", bytes);
        testing::internal::CaptureStderr();
        Sound sound(path);
        // The text is dropped because a damaged stream may or may not log, but the capture has to
        // end before the next round starts its own.
        testing::internal::GetCapturedStderr();
        EXPECT_GE(sound.getPlaybackDuration(), 0.0);
    });
}

TEST_F(SoundTest, SoundFromBytesPlays)
{
    const std::string pcm = KorvTest::squareWave(800, 1, 20);
    // The size is given in bytes: 800 mono frames of 16 bits are 1600 bytes, which come back as
    // 800 samples and 0.1 s.
    Sound sound(pcm.data(), static_cast<int>(pcm.size()), 1, 8000, 16);
    EXPECT_EQ(sound.getSampleLength(), 800);
    EXPECT_NEAR(sound.getPlaybackDuration(), 0.1, 1e-9);
    sound.Play(true);
    EXPECT_TRUE(sound.isPlaying());
    sound.Stop();
    EXPECT_FALSE(sound.isPlaying());
}

// ---- outputs other than the null one ----
// OpenAL reads its output settings once per process, so each of these runs in a fresh
// process of its own (a death-test child), with the settings made before OpenAL starts.

// Exits with 0 when every check held; otherwise prints what failed and exits with 1.
void exitWithVerdict(const std::vector<std::string>& failures)
{
    for (const std::string& failure : failures)
        std::fprintf(stderr, "%s\n", failure.c_str());
    // std::exit does not destroy the locals of active functions, so callers close the block
    // holding their manager and sound before they report.
    std::exit(failures.empty() ? 0 : 1);
}

void runWithoutDevice()
{
    // No output has this name, so OpenAL finds nothing to open. It must be set before the manager
    // is constructed.
    setenv("ALSOFT_DRIVERS", "no-such-output", 1);
    std::vector<std::string> failures;
    testing::internal::CaptureStderr();
    {
        // The block ends before the log is read, so the capture includes anything the destructors
        // print.
        SoundManager manager;
        if (manager.hasDevice())
            failures.push_back("a device opened");
        manager.setListenerPosition(Vector3(1, 2, 3));
        const std::string pcm = KorvTest::squareWave(80, 1, 20);
        Sound sound(pcm.data(), static_cast<int>(pcm.size()), 1, 8000, 16);
        sound.Play(false);
        sound.setVolume(0.3);
        if (sound.isPlaying())
            failures.push_back("a sound plays without a device");
    }
    std::string log = testing::internal::GetCapturedStderr();
    if (log.find("SOUND ERROR: InitializeAL: Cannot open preferred device\n") == std::string::npos)
        failures.push_back("no device line in the log: " + log);
    exitWithVerdict(failures);
}

TEST(SoundWithoutDevice, EverythingIsASilentNoOp)
{
    // The threadsafe style starts the test program anew for the child. A plain fork would inherit
    // an OpenAL that earlier tests had already started, with its settings already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runWithoutDevice(), ::testing::ExitedWithCode(0), "");
}

// A manager the process never deletes, as the game shell never deletes its own, with a sound
// still playing: the exit frees the sound's source and buffer, then the context and the device,
// so OpenAL (its warnings shown) finds none of them left when it unloads. Held by statics, so the
// leak checker sees them reachable.
void exitWithTheDeviceOpen()
{
    setenv("ALSOFT_LOGLEVEL", "2", 1);
    static SoundManager* const manager = new SoundManager();
    if (!manager->hasDevice())
        exitWithVerdict({"no device opened"});
    const std::string pcm = KorvTest::squareWave(800, 1, 20);
    static Sound* const sound = new Sound(pcm.data(), static_cast<int>(pcm.size()), 1, 8000, 16);
    sound->Play(true);
    // Nothing is deleted here, so any cleanup has to come from what runs during process exit.
    std::exit(0);
}

TEST(SoundManagerAtExit, FreesTheSoundsThenClosesTheDeviceItLeftOpen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The matchers read the child's stderr: the start-up line proves that OpenAL really ran, and
    // the two excluded words would come from its warnings about leftover objects or an open
    // device.
    EXPECT_EXIT(exitWithTheDeviceOpen(), ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr("OpenAL initialized...\n"),
            ::testing::Not(::testing::HasSubstr("not closed")), ::testing::Not(::testing::HasSubstr("Deleted"))));
}

// Joins two little-endian bytes: 0x10 then 0x27 gives 0x2710, or 10000. Going through unsigned
// char matters, because a negative low byte would be sign-extended and overwrite the high byte in
// the OR.
int16_t sampleAt(const std::vector<char>& samples, size_t index)
{
    return static_cast<int16_t>(
        static_cast<unsigned char>(samples[2 * index]) | (static_cast<unsigned char>(samples[2 * index + 1]) << 8));
}

void playIntoWaveFile(const std::string& folder)
{
    const std::string output = folder + "/out.wav";
    {
        std::ofstream conf(folder + "/alsoft.conf");
        // The sample type is fixed to 16-bit integers because sampleAt reads two bytes per sample.
        // The enclosing block closes the file, so its text is on disk before OpenAL reads it.
        conf << "[general]\ndrivers = wave\nsample-type = int16\n[wave]\nfile = " << output << "\n";
    }
    setenv("ALSOFT_CONF", (folder + "/alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    std::vector<std::string> failures;
    {
        // Leaving this block destroys the sound and then the manager, so the output is read back
        // only after the manager has shut down.
        SoundManager manager;
        if (!manager.hasDevice())
            exitWithVerdict({"the wave output did not open"});
        const std::string pcm = KorvTest::squareWave(4410, 1, 40);
        Sound sound(pcm.data(), static_cast<int>(pcm.size()), 1, 44100, 16);
        sound.Play(false);
        // The wave writer mixes in real time: wait for the end of the sound, with a bound.
        for (int wait = 0; wait < 10000 && sound.isPlaying(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::ifstream in(output, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WaveFile wave;
    // The project's own reader checks the output, so this test also depends on WaveFile accepting
    // what OpenAL writes.
    if (!wave.parse(bytesOf(written)))
        exitWithVerdict({"the output is no wave file: " + wave.error});
    int loudSamples = 0;
    // Two bytes make one sample, and the samples of all channels are counted together. Only values
    // beyond 10000 in either direction count, so silence or faint noise cannot reach the threshold
    // of 1000.
    for (size_t i = 0; i < wave.samples.size() / 2; ++i)
        loudSamples += std::abs(sampleAt(wave.samples, i)) > 10000;
    if (loudSamples < 1000)
        failures.push_back("the sound did not reach the output: " + std::to_string(loudSamples) + " loud samples");
    exitWithVerdict(failures);
}

TEST(SoundToWaveOutput, PlayedSoundReachesTheOutput)
{
    KorvTest::TempDir folder;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(playIntoWaveFile(folder.path()), ::testing::ExitedWithCode(0), "");
}

} // namespace
