// The dispatch rule switched off: every message from every source reaches the handlers and
// no hooks are installed. Linked as an object into a copy of Client, so the library's own
// rule is never pulled in; the stranger test shows that copy falls over.
#include "platform/forms/DispatchRule.h"

bool MessageReachesHandlers(UINT, TMessageSource) { return true; }

bool MessageAdmitted(HWND, UINT, WPARAM, LPARAM) { return true; }

TDispatchGuard::TDispatchGuard() {}

TDispatchGuard::~TDispatchGuard() {}
