#pragma once
// A crash logger's report: each frame of the crashed thread named through dbghelp, from the
// symbols beside the faulting module, as the logs players attach to bug reports name them.

#include <windows.h>

namespace standin
{
	// Lines starting "crash log:": the faulting module and how its symbols were read, then one
	// line per frame with module, function, source file and line.
	void print_crash_log(const EXCEPTION_POINTERS* info);
}
