// What waits, laid out as conversations; see WaitingMessages.h.
#include "client/WaitingMessages.h"

#include <optional>

#include "client/MessageBlock.h"
#include "core/uHelpers.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Gathers messages into `out`; `now` dates a block that carries no time of its own (Time 0).
struct Layout {
  TWaitingLayout& out;
  TDateTime now;

  // Linear search, so a partner's first message appends its conversation at the end, keeping
  // first-arrival order; the returned reference is used before any other conversation is added.
  std::vector<std::string>& LinesOf(const std::string& partner) {
    for (TChatLines& c : out.Conversations)
      if (c.FriendNumber == partner) return c.Lines;
    out.Conversations.push_back({partner, {}});
    return out.Conversations.back().Lines;
  }

  // One message's entry, as the chat window's conversation shows it.
  void Add(const std::string& partner, const std::optional<TMessageBlock>& block, const std::string& raw) {
    // A block that fails to parse, or whose text fails to read, is logged with a raw excerpt and
    // counts in neither Messages nor Lines.
    std::optional<TFormattedText> text = block ? ReadBlockText(*block) : std::nullopt;
    if (!text) {
      out.Unreadable.push_back(partner + ":" + LogExcerpt(raw));
      return;
    }
    const std::string entry = ChatEntryText(*block, *text, dt::DateTimeToStr(block->Time != 0 ? block->Time : now));
    std::vector<std::string>& lines = LinesOf(partner);
    // Splits on CR LF: "Ann  t\r\n    hi" gives the rows "Ann  t" and "    hi", adding 2 to Lines;
    // an entry ending in CR LF also leaves a last empty row.
    for (size_t start = 0;;) {
      size_t end = entry.find("\r\n", start);
      lines.push_back(entry.substr(start, end == std::string::npos ? std::string::npos : end - start));
      ++out.Lines;
      if (end == std::string::npos) break;
      start = end + 2;
    }
    ++out.Messages;
  }

  void AddBlock(const std::string& partner, const std::string& block) {
    Add(partner, ReadMessageBlock(block.data(), block.size()), block);
  }
};

}  // namespace

std::string ChatEntryText(const TMessageBlock& block, const TFormattedText& text, const std::string& shownAt) {
  const std::string lines = IndentedMessage(text.Text);
  // Any Friend value other than 1 is treated as a customer.
  if (block.Friend != 1) return kCustomerPrefix + block.DisplayName + "  " + shownAt + "\r\n" + lines;
  if (block.Online) return block.DisplayName + "  " + shownAt + "\r\n" + lines;
  return dt::DateTimeToStr(block.Time) + "(离线留言)" + "\r\n" + lines;
}

TWaitingLayout LayOutWaiting(const std::vector<TReceivedMsg>& waiting, const std::vector<TOfflineRecord>& offline,
                             bool unnamed, TDateTime now) {
  TWaitingLayout out;
  Layout layout{out, now};
  // Marks records already laid out, so two marks for one sender, or the unnamed pass, never add a
  // record twice.
  std::vector<bool> taken(offline.size(), false);
  auto takeRecord = [&](size_t i) {
    taken[i] = true;
    out.Records.push_back(i);
    layout.AddBlock(offline[i].Sender, offline[i].Text);
  };
  for (const TReceivedMsg& e : waiting) {
    if (e.Flag == 0) {
      layout.AddBlock(e.Sender, e.Text);
    } else if (e.Kind == 1) {
      // A friend's offline messages: those of the queue not yet shown.
      for (size_t i = 0; i < offline.size(); ++i)
        if (!taken[i] && !offline[i].Shown && offline[i].Sender == e.Sender) takeRecord(i);
    } else {
      // A customer's stored message carries its plain text.
      layout.Add(e.Sender, CustomerMessageBlock(e.Sender, e.Text, e.Time), e.Text);
    }
  }
  // Runs after all marks, so leftover records follow every waiting entry, in queue order.
  if (unnamed)
    for (size_t i = 0; i < offline.size(); ++i)
      if (!taken[i] && !offline[i].Shown) takeRecord(i);
  return out;
}

// With lost 0 and total 0 the equality holds, giving "全部0行".
std::string LineCountText(size_t lost, size_t total) {
  return lost == total ? "全部" + std::to_string(total) + "行"
                       : "共" + std::to_string(total) + "行中的" + std::to_string(lost) + "行";
}
