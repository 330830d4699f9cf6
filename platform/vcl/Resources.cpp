#include "Resources.h"

#include <map>

namespace vcl {

namespace {

// Built on first use, so registrations from any file's static objects find it ready.
std::map<std::string, ResourceData>& Registry() {
  static std::map<std::string, ResourceData> registry;
  return registry;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const char* name, const unsigned char* data,
                                           std::size_t size) {
  Registry()[name] = ResourceData{data, size};
}

ResourceData FindResource(const std::string& name) {
  const auto found = Registry().find(name);
  return found != Registry().end() ? found->second : ResourceData{};
}

}  // namespace vcl
