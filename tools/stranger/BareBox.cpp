// A program with nothing of ours in it: COM on its thread, then a message box. It shows what
// Wine's own windows do with posted junk when no code of ours is there to blame.
#include <windows.h>

#include <objbase.h>

int main() {
  CoInitialize(nullptr);
  MessageBoxA(nullptr, "A bare program", "BareBox", MB_OK);
  CoUninitialize();
  return 0;
}
