#pragma once
// Marks code that runs at start, at a saved settings change or when something is reported, and
// never on a hooked call. GCC builds it for size and places it apart from the hot code: that
// keeps the DLL small, and the hooks' code packed together.
#define ORV_COLD [[gnu::cold]]
