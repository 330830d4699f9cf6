// Inside the Win32-shaped layer (exported for its tests): where a Windows port name lives here.
#pragma once

#include <string>
#include <string_view>

namespace quillon::winapi_posix {

// "COMn" and "\\.\COMn" (n >= 1, any letter case) name /dev/ttyS<n-1>; any other name is
// returned as the path it already is.
std::string PortDevicePath(std::string_view name);

}  // namespace quillon::winapi_posix
