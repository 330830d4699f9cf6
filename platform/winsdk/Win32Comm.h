// On Windows the serial-port calls and records are the SDK's own.
#pragma once

#include <windows.h>
