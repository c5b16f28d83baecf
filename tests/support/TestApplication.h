// The one application object of a test program, made and initialised on first use.
#pragma once
#include "platform/forms/Forms.h"

namespace testing_support {

inline TApplication& TestApplication() {
  static TApplication app;
  if (!Application) {
    Application = &app;
    app.Initialize();
  }
  return app;
}

// Runs `body` while the application object is one that has been told to end, as a program
// that is closing; the test's own application and message loop go on afterwards.
template <class F>
void WhileProgramEnds(F&& body) {
  TApplication ending;
  ending.Terminate();
  MSG quit;
  PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // Terminate posted it for this thread
  TApplication* running = Application;
  Application = &ending;
  struct Restore {
    TApplication* app;
    ~Restore() { Application = app; }
  } restore{running};
  body();
}

}  // namespace testing_support
