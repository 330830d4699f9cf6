// On Windows MessageBoxA is user32's own.
#pragma once

#include <windows.h>
