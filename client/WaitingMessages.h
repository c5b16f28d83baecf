// The entry a chat window shows for a message, and what the program received and has not
// shown: the waiting list's entries (live messages, a customer's stored message, and the
// marks that stand for a friend's offline messages) and the friends' offline records no chat
// window took. Laid out here as the conversations a chat window would show for them, so that
// what cannot wait any longer (the program ends, or a message cannot be queued) is stored in
// ChatMsg in the same form a closed chat window stores, and the history pane shows it.
// Contract: plain functions over the caller's values; they own nothing and change nothing.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/ReceiveMessage.h"
#include "core/UserManager.h"
#include "core/uDataOperate.h"

struct TMessageBlock;
struct TFormattedText;

// The entry a chat window's conversation gets for a block whose formatted text is `text`:
// from a customer kCustomerPrefix + name + "  " + `shownAt`, from a friend online name + "  "
// + `shownAt`, for a friend's offline message its own time + "(离线留言)"; then a line break
// and the text, every line of it indented by four blanks (IndentedMessage). Lines are joined
// by CR LF, so the entry's lines are the rows the conversation is stored as.
std::string ChatEntryText(const TMessageBlock& block, const TFormattedText& text, const std::string& shownAt);

struct TWaitingLayout {
  // One conversation a partner: the partners in the order their first message waits, each
  // message's entry in the order an opening would show it, split into its lines.
  std::vector<TChatLines> Conversations;
  // The offline records laid out (indices into the records given), to be marked shown once
  // they are stored.
  std::vector<size_t> Records;
  size_t Messages = 0;  // messages laid out
  size_t Lines = 0;     // lines of all conversations
  // What could not be read (a block the program did not build), for the log.
  std::vector<std::string> Unreadable;
};

// The entries of `waiting` in their order; a friend's offline mark brings in that sender's
// records of `offline` not yet shown, in queue order. With `unnamed`, records not shown that
// no mark names come last (none should: a mark that could not be queued leaves them so).
// A message's heading carries the time it arrived (`now` when it has none) where a chat
// window shows the time of its showing.
TWaitingLayout LayOutWaiting(const std::vector<TReceivedMsg>& waiting, const std::vector<TOfflineRecord>& offline,
                             bool unnamed, TDateTime now);

// "全部4行" or "共4行中的1行": how many of a conversation's lines were not stored.
std::string LineCountText(size_t lost, size_t total);
