/*
 * Switches the effective group between the caller's real group and the one a set-group-ID install
 * gives. OfProcess must read the ids before Drop runs, because Drop changes the effective group it
 * records. Held then takes the install's group back for one scope, and a switch that fails ends
 * the process.
 */
#include "platform/host/group_privilege.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace quill {

namespace {

// Nothing is sure about the process once an id change fails; the only safe
// step left is to stop.
[[noreturn]] void Fail(std::string_view what) {
  constexpr std::string_view kPrefix = "quillmark: cannot ";
  (void)!write(STDERR_FILENO, kPrefix.data(), kPrefix.size());
  (void)!write(STDERR_FILENO, what.data(), what.size());
  (void)!write(STDERR_FILENO, "\n", 1);
  // Unlike exit, _exit runs no exit handlers or destructors while the ids are uncertain.
  _exit(1);
}

void SetEffectiveGroup(gid_t gid, std::string_view what) {
  if (setegid(gid) != 0 || getegid() != gid) Fail(what);
}

}  // namespace

GroupPrivilege GroupPrivilege::OfProcess() {
  return GroupPrivilege(getauxval(AT_SECURE) != 0, getgid(), getegid());
}

void GroupPrivilege::Drop() const {
  if (holdsGroup()) SetEffectiveGroup(realGid_, "give up the group of the install");
}

GroupPrivilege::Held::Held(const GroupPrivilege* privilege) : privilege_(privilege) {
  if (privilege_ != nullptr) SetEffectiveGroup(privilege_->heldGid_, "take up the group of the install");
}

GroupPrivilege::Held::~Held() {
  if (privilege_ != nullptr) SetEffectiveGroup(privilege_->realGid_, "give up the group of the install");
}

}  // namespace quill
