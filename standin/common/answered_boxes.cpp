#include "answered_boxes.h"

#include "box_line.h"
#include "iat.h"

#include <cstdio>

namespace standin
{
	namespace
	{
		bool owner_lines = false;
		void (*shown_before_box)() = nullptr;

		int next_answer(HWND owner)
		{
			// Runs first, so that whatever it prints comes before the owner line and the box line.
			if (shown_before_box)
				shown_before_box();
			if (owner_lines)
				std::printf("owner %p\n", static_cast<void*>(owner));
			auto& answers = box_answers();
			if (answers.empty())
				return 0;
			const int answer = answers.front();
			answers.pop_front();
			return answer;
		}

		int WINAPI box_w(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style)
		{
			const int answer = next_answer(owner);
			print_box('W', style, caption, text, answer);
			return answer;
		}

		int WINAPI box_a(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
		{
			const int answer = next_answer(owner);
			print_box('A', style, caption, text, answer);
			return answer;
		}
	}

	std::deque<int>& box_answers()
	{
		// Being local to the function, the queue exists from the first call on, whichever file
		// makes it.
		static std::deque<int> answers;
		return answers;
	}

	void before_each_box(void (*show)()) { shown_before_box = show; }

	void answer_boxes(HMODULE module, bool print_owner)
	{
		owner_lines = print_owner;
		patch_import(module, "user32.dll", "MessageBoxW", reinterpret_cast<void*>(box_w));
		patch_import(module, "user32.dll", "MessageBoxA", reinterpret_cast<void*>(box_a));
	}
}
