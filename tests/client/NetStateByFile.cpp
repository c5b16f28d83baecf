// The machine's network state read from a file: while "network-lost" lies beside the
// program, the network is gone. Linked as an object into a copy of Client, so that a test can
// take the network away (Wine here always reports one).
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct NetStateByFile : seams::INetState {
  bool IsConnected() override { return !sys::FileExists(sys::ExtractFilePath(sys::ParamStr(0)) + "network-lost"); }
};

NetStateByFile netState;
const seams::ScopedSeam<seams::INetState> installed(&netState);

}  // namespace
