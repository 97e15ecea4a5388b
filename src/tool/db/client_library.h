#pragma once

#include <string>

namespace quill::tool::db {

// A database's client library, loaded when a command first opens a
// database rather than by the dynamic linker at every start: the readers
// of the logs never map SQLite, or libpq with the TLS and Kerberos
// libraries it brings, nor pay for their relocations. Once loaded it stays
// for the rest of the process: libpq's TLS and Kerberos libraries keep
// state and exit handlers of their own that outlive a connection.
class ClientLibrary {
 public:
  // Loads the library by its shared object's name; `why` says what went
  // wrong when ok() is false.
  ClientLibrary(const char* soname, std::string& why);

  // Sets `into` to the library's function of that name; a missing one
  // makes ok() false, naming it in `why`.
  template <typename Function>
  void Resolve(const char* name, Function& into) {
    into = reinterpret_cast<Function>(Find(name));
  }
  bool ok() const { return ok_; }

 private:
  void* Find(const char* name);

  const char* soname_;
  std::string& why_;
  void* handle_ = nullptr;
  bool ok_ = false;
};

}  // namespace quill::tool::db
