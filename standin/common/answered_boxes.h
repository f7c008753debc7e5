#pragma once
// Message boxes answered from a script instead of shown: each prints its line (box_line.h) and
// takes the next scripted answer. Without a display a real box fails at once and returns 0, so
// that is the answer once the script has run out.

#include <windows.h>

#include <deque>

namespace standin
{
	// The answers for the boxes still to come, in order: IDYES, IDNO, or 0 for a failed box.
	std::deque<int>& box_answers();

	// Sends the module's MessageBoxW and MessageBoxA calls here. With `print_owner`, each box
	// line follows an "owner <window>" line.
	void answer_boxes(HMODULE module, bool print_owner = false);

	// Runs before each box's line, to show the process as the box finds it; null for nothing.
	void before_each_box(void (*show)());
}
