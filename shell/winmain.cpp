#include "KorvidTemplateApp.h"

// The game shell reads no command line.
int main()
{
    return static_cast<int>(WinMain(GetModuleHandle(nullptr), nullptr, "", SW_SHOW));
}
