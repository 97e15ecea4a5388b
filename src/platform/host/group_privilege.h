#pragma once

#include <sys/types.h>

namespace quill {

// The group a set-group-ID install gives the program, held only while it
// is needed. At start the effective group goes back to the real one; Hold
// takes up the install's group for one scope. A program that was not
// started set-group-ID holds nothing and Hold changes nothing.
class GroupPrivilege {
 public:
  // Who the program runs as, from the process's ids.
  static GroupPrivilege OfProcess();
  // No privilege: every Hold is empty.
  static GroupPrivilege None() { return GroupPrivilege(false, 0, 0); }

  // True when the kernel started the program with privileges beyond its
  // caller's (set-user-ID or set-group-ID): then nothing the caller chose
  // that names a file may be trusted.
  bool secure() const { return secure_; }
  // True when there is a group to hold.
  bool holdsGroup() const { return secure_ && heldGid_ != realGid_; }

  // Gives up the install's group until a Hold. Ends the process when the
  // kernel refuses, since going on would keep the group for everything.
  void Drop() const;

  class Held {
   public:
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    friend class GroupPrivilege;
    explicit Held(const GroupPrivilege* privilege);
    const GroupPrivilege* privilege_;
  };
  // The install's group for the lifetime of the result.
  [[nodiscard]] Held Hold() const { return Held(holdsGroup() ? this : nullptr); }

 private:
  GroupPrivilege(bool secure, gid_t realGid, gid_t heldGid)
      : secure_(secure), realGid_(realGid), heldGid_(heldGid) {}

  bool secure_;
  gid_t realGid_;
  gid_t heldGid_;
};

}  // namespace quill
