// What a test cannot observe or must decide passes through one small interface each. The
// default of each is the real Win32 call; a test installs its own with a ScopedSeam.
#pragma once
#include <string>

#include "platform/rtl/DateTime.h"

namespace seams {

struct IShell {
  virtual ~IShell() = default;
  // ShellExecute with verb "open": a web address or a document; `owner` is the window that
  // owns what the shell shows (its messages), or none. Returns true on success.
  virtual bool Open(const std::string& target, const std::string& params, void* owner = nullptr) = 0;
  // Starts a program with a command line; does not wait. Returns true on success.
  virtual bool StartProcess(const std::string& program, const std::string& params) = 0;
};

struct ISound {
  virtual ~ISound() = default;
  virtual void PlayFile(const std::string& path) = 0;  // asynchronous, no error
};

struct INetState {
  virtual ~INetState() = default;
  virtual bool IsConnected() = 0;  // InternetGetConnectedState
};

struct IDialogs {
  virtual ~IDialogs() = default;
  // The box call of the whole program: a box is modal to the program, not only to its owner,
  // so while it is up the program's windows are disabled (nothing under it can be clicked or
  // started again), and when it closes they are enabled and the window that was active is
  // active again. Returns the button chosen (IDOK, IDYES, ...).
  int Ask(void* owner, const std::string& text, const std::string& caption, unsigned flags);

 protected:
  // The box itself (MessageBox); what a test scripts.
  virtual int Show(void* owner, const std::string& text, const std::string& caption, unsigned flags) = 0;
};

struct IClock {
  virtual ~IClock() = default;
  virtual TDateTime Now() = 0;  // local time
};

struct IAdapter {
  virtual ~IAdapter() = default;
  // The six node bytes of the network adapter, or false when none can be had.
  virtual bool NodeAddress(unsigned char node[6]) = 0;
};

IShell& Shell();
ISound& Sound();
INetState& NetState();
IDialogs& Dialogs();
IClock& Clock();
IAdapter& Adapter();

// Installs a replacement for the lifetime of the guard; seams nest.
template <class I>
class ScopedSeam {
 public:
  explicit ScopedSeam(I* replacement);
  ~ScopedSeam();
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

 private:
  I* previous_;
};

}  // namespace seams
