// bench_presence: friends coming and going through the real Client.exe, logged in to the
// stand-in server, with the friend list of the main window:
// - the baseline: 1000 presence events (a friend going offline, coming online, in turn) for
//   the few friends a login starts with; from the first sent to the last taken.
// - the list at login: 1000 friends, all online, in friend-list messages of 250.
// - the storm: 1000 presence events for those friends (each of 500 goes offline and comes
//   back); from the first sent to the last taken. Target: 1000 friends listed and then the
//   1000 events in at most 1 s in all; and a presence event should cost in proportion to the
//   friends it changes: about what it costs with a few friends listed.
// A friend coming online after each batch, new to the list, shows it has been taken.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ServiceProtocol.h"
#include "platform/rtl/SysUtils.h"
#include "bench/support/LoggedIn.h"
#include "tests/client/ClientProcess.h"
#include "tests/client/StandIns.h"
#include "tools/serviceserver/ServiceBodies.h"

using namespace client_test;
using bench_login::Ask;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kServerAddress = "127.0.0.79";
constexpr uint32_t kAccount = 10001, kFriend = 10002;
constexpr uint32_t kFirstListed = 40001;
constexpr int kListed = 1000, kEvents = 1000;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string Online(uint32_t number) {
  return stub::Frame(proto::FriendOnline, stub::FriendRecordBody(stub::SampleFriend(number, "c", "m", 1)));
}
std::string Offline(uint32_t number) { return stub::Frame(proto::FriendOffline, stub::AccountBody(number)); }

// Sends `frames` and a new friend coming online after them; seconds until the list shows
// that friend, or negative.
double Taken(StandIns& standIns, HWND friends, const std::string& frames, uint32_t marker) {
  LRESULT before = Ask(friends, LB_GETCOUNT);
  auto start = Clock::now();
  standIns.server.SendToAccount(kAccount, frames + Online(marker));
  if (!WaitFor([&] { return Ask(friends, LB_GETCOUNT, 0, 0, 1000) > before; }, 120000)) return -1;
  return Since(start);
}

}  // namespace

int main() {
  bench_login::LoggedIn client;
  if (!client.Start("bench_presence", kServerAddress, kAccount)) return 1;
  StandIns& standIns = client.standIns;
  HWND friends = client.friends;
  const LRESULT few = Ask(friends, LB_GETCOUNT);

  uint32_t marker = 30000;
  std::string frames;
  for (int i = 0; i < kEvents; ++i) frames += i % 2 ? Online(kFriend) : Offline(kFriend);
  double baseline = Taken(standIns, friends, frames, ++marker);

  frames.clear();
  std::vector<TFriendRecord> batch;
  for (uint32_t n = kFirstListed; n < kFirstListed + kListed; ++n) {
    batch.push_back(stub::SampleFriend(n, "c", "m", 1));
    if (batch.size() == 250) {
      frames += stub::Frame(proto::FriendList, stub::FriendListBody(batch));
      batch.clear();
    }
  }
  double listed = Taken(standIns, friends, frames, ++marker);
  const LRESULT many = Ask(friends, LB_GETCOUNT);

  frames.clear();
  for (int i = 0; i < kEvents; ++i) {
    uint32_t n = kFirstListed + (i / 2) * 2 % kListed;
    frames += i % 2 ? Online(n) : Offline(n);
  }
  double storm = Taken(standIns, friends, frames, ++marker);
  client.Quit();
  if (baseline < 0 || listed < 0 || storm < 0) {
    std::fprintf(stderr, "bench_presence: a batch was not taken (%.3f, %.3f, %.3f)\n", baseline, listed, storm);
    return 1;
  }
  std::printf("%d presence events with %ld friends listed: %.3f s, %.3f ms an event\n", kEvents, (long)few, baseline,
              baseline * 1000 / kEvents);
  std::printf("%d friends online at login: %.3f s; %ld friends listed\n", kListed, listed, (long)many);
  std::printf("%d presence events with %ld friends listed: %.3f s, %.3f ms an event, %.2f x the few friends' cost\n",
              kEvents, (long)many, storm, storm * 1000 / kEvents, storm / baseline);
  std::printf("1000 friends online at login and then 1000 presence events: %.3f s in all (target <= 1.000)\n",
              listed + storm);
  bool met = listed + storm <= 1.0;
  std::printf("%s\n", met ? "every target met" : "a target NOT met");
  return 0;
}
