// Named binary resources linked into the program, such as the application icon "MAINICON".
#pragma once

#include <cstddef>
#include <string>

namespace vcl {

struct ResourceData {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// A namespace-scope object of this type registers data under name before main runs. The data
// must live as long as the program; a later registration of the same name replaces it.
class ResourceRegistration {
 public:
  ResourceRegistration(const char* name, const unsigned char* data, std::size_t size);
};

// The registered resource of that name; size 0 when there is none.
ResourceData FindResource(const std::string& name);

}  // namespace vcl
