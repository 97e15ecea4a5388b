// The words printed when an exception escapes, in place of the C++
// runtime's own handler. That one demangles the exception's type name, and
// its demangler is some 50 KiB of code that would be mapped, and partly
// paged in, at every start of a program linked with the runtime built in.
// The type is named as the compiler spells it; the rest is as before, and
// the process still ends by abort().

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static bool terminating = false;
  if (terminating) {
    std::fputs("terminate called recursively\n", stderr);
    std::abort();
  }
  terminating = true;
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    std::fputs("terminate called without an active exception\n", stderr);
    std::abort();
  }
  std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
  try {
    throw;
  } catch (const std::exception& caught) {
    std::fprintf(stderr, "  what():  %s\n", caught.what());
  } catch (...) {
  }
  std::abort();
}

}  // namespace __gnu_cxx
