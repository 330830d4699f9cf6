# The suites that run on the Windows build, through Wine (the toolchain's emulator).
quillon_add_test(hexconvert_test SOURCES hexconvert_test.cpp LIBS quillon_link)
quillon_add_test(hexdump_test SOURCES hexdump_test.cpp LIBS quillon_link)
