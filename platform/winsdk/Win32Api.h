// On Windows the program calls the real kernel32: this header only brings in the SDK.
#pragma once

#include <windows.h>
