/*
 * Loads a shared library and looks up its functions by name; the first failure clears ok_, after
 * which Find returns null without a lookup and `why` keeps the first reason.
 */
#include "tool/db/client_library.h"

#include <dlfcn.h>

namespace quill::tool::db {

ClientLibrary::ClientLibrary(const char* soname, std::string& why) : soname_(soname), why_(why) {
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  ok_ = handle_ != nullptr;
  if (!ok_) {
    const char* error = dlerror();
    why_ = std::string("cannot load ") + soname + ": " + (error != nullptr ? error : "not found");
  }
}

void* ClientLibrary::Find(const char* name) {
  if (!ok_) return nullptr;
  void* function = dlsym(handle_, name);
  if (function == nullptr) {
    ok_ = false;
    why_ = std::string(soname_) + " has no " + name;
  }
  return function;
}

}  // namespace quill::tool::db
