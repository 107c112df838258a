// The text input over long texts: setText of 10,000 lines, a keystroke at line 5,000
// (a letter, and a blank that also saves an undo snapshot), a page scroll at 1,000 and
// 10,000 lines with a trivial highlighter, and a find with 10,000 matches. Labels draw
// into real textures on the GL renderer of a hidden window.

#include "KorvBenchWindow.h"
#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvResourceManager.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITextInput.h"
#include "KorvUITextInputSyntaxHighlighter.h"
#include "KorvUITheme.h"
#include "KorvUIVScrollBar.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Korvid;

namespace {

// One run per line in one colour, and the line ends.
class LineHighlighter : public UITextInputSyntaxHighlighter {
public:
    // A text with n line ends gives 2n + 1 tokens that join back to the same bytes: two lines give
    // the first line, the line end and the second line.
    std::vector<SyntaxHighlightToken> highlightText(String text) override
    {
        std::vector<SyntaxHighlightToken> tokens;
        const std::string& bytes = text.getSTLString();
        size_t start = 0;
        for (size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', start)) {
            tokens.push_back({Color(0.2, 0.2, 0.8, 1.0), String(bytes.substr(start, end - start))});
            tokens.push_back({Color(), String("\n")});
            start = end + 1;
        }
        // What follows the last line end, or the whole text when there is none; an empty text
        // still gives one empty token.
        tokens.push_back({Color(0.2, 0.2, 0.8, 1.0), String(bytes.substr(start))});
        return tokens;
    }
};

// Lines of about 40 bytes, each holding one "x".
String manyLines(int count)
{
    std::string text;
    // The line end goes before each line but the first, so no empty line follows the last; a count
    // of 0 gives an empty text.
    for (int i = 0; i < count; ++i)
        text += (i ? "\n" : "") + std::string("local value_") + std::to_string(i) + " = compute(x, 42) -- note";
    return String(text);
}

struct TextInputBench {
    TextInputBench()
        : window(800, 600)
    {
        CoreServices* services = CoreServices::getInstance();
        static bool themed = false;
        // The flag is shared by every TextInputBench, so the first one alone sets up the archive,
        // theme and font, however often the library reruns a benchmark to settle its iteration
        // count.
        if (!themed) {
            services->getResourceManager()->addArchive(KORV_SOURCE_DIR "/content/pak/UIThemes");
            services->getConfig()->loadConfig(UITheme::NAMESPACE, "UIThemes/default/theme.xml");
            services->getFontManager()->registerFont("mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
            themed = true;
        }
        input = std::make_unique<UITextInput>(true, 600, 400);
        input->Resize(600, 400);
    }

    KorvBench::BenchWindow window;
    // Made in the constructor's body, once the theme is loaded, and destroyed before the window
    // because it is declared after it.
    std::unique_ptr<UITextInput> input;
};

void BM_SetText10000Lines(benchmark::State& state)
{
    TextInputBench bench;
    const String text = manyLines(10000);
    for (auto _ : state)
        bench.input->setText(text);
}
BENCHMARK(BM_SetText10000Lines)->Unit(benchmark::kMillisecond);

void BM_KeystrokeAtLine5000(benchmark::State& state)
{
    TextInputBench bench;
    bench.input->setText(manyLines(10000));
    bench.input->showLine(5000, true);
    bench.input->getScrollContainer()->getVScrollBar()->Update();
    bench.input->setUndoState({bench.input->getText(), 5000, 10, false, 0, 0});
    bench.input->hasFocus = true;
    const char16_t character = static_cast<char16_t>(state.range(0));
    // Nothing takes the key's effect back between iterations, so each one starts from the state
    // the last one left.
    for (auto _ : state)
        bench.input->onKeyDown(character, character);
}
// The arguments are character codes, so the runs are named with 97 for the letter and 32 for the
// blank.
BENCHMARK(BM_KeystrokeAtLine5000)->Arg('a')->Arg(' ')->Unit(benchmark::kMicrosecond);

void BM_PageScroll(benchmark::State& state)
{
    TextInputBench bench;
    LineHighlighter highlighter;
    bench.input->setSyntaxHighlighter(&highlighter);
    bench.input->setText(manyLines(static_cast<int>(state.range(0))));
    bench.input->hasFocus = true;
    UIVScrollBar* bar = bench.input->getScrollContainer()->getVScrollBar();
    bar->scrollTo(0.5);
    bar->Update();
    // Down and up alternate from the middle, so the view stays near there however many iterations
    // run, instead of stopping at an end.
    int direction = 1;
    for (auto _ : state) {
        bench.input->onKeyDown(direction > 0 ? KEY_PAGEDOWN : KEY_PAGEUP, 0);
        // Inside the loop, so the bar's update counts towards each page's time.
        bar->Update();
        direction = -direction;
    }
}
BENCHMARK(BM_PageScroll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Find10000Matches(benchmark::State& state)
{
    TextInputBench bench;
    bench.input->setText(manyLines(10000));
    for (auto _ : state)
        bench.input->findString("x");
    // Read once after the timing: with one "x" a line, 10,000 lines should show 10,000 here.
    state.counters["matches"] = static_cast<double>(bench.input->getFindMatches().size());
}
BENCHMARK(BM_Find10000Matches)->Unit(benchmark::kMillisecond);

} // namespace
