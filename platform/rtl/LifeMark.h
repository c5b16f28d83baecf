// A mark an object holds as a member for as long as it lives. A handler, a menu or the
// system's own mouse loop may free the object while one of its calls waits in a message
// loop; a watch taken before such a call tells afterwards whether the object is still there.
// The thread that owns the object only.
#pragma once
#include <memory>

class TLifeMark {
 public:
  class TWatch {
   public:
    // True once the object holding the mark is freed.
    bool Gone() const { return mark_.expired(); }

   private:
    friend class TLifeMark;
    explicit TWatch(const std::shared_ptr<char>& mark) : mark_(mark) {}
    std::weak_ptr<char> mark_;
  };

  TLifeMark() = default;
  // A copy would outlive its object's mark under another owner.
  TLifeMark(const TLifeMark&) = delete;
  TLifeMark& operator=(const TLifeMark&) = delete;

  TWatch Watch() const { return TWatch(mark_); }
  // Gone for every watch from now: the object lives on only until its running calls return.
  void End() { mark_.reset(); }

 private:
  std::shared_ptr<char> mark_ = std::make_shared<char>();
};
