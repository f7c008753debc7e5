#pragma once
// Keeping the process's other threads still while code changes under them. Free of system
// headers.

#include "win/error.h"
#include "win/handles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win
{
	// Suspends every other thread of the process, none of them with its next instruction inside
	// the code's bytes past the first, and resumes them when it ends. When one is found inside,
	// all go on for a moment and are held again, a few times; false when one stays there, or when
	// the threads cannot be listed or held (error() says why: ERROR_BUSY for a thread that stays
	// inside).
	class other_threads_held
	{
	public:
		other_threads_held(const void* code, std::size_t count);
		other_threads_held(const other_threads_held&) = delete;
		other_threads_held& operator=(const other_threads_held&) = delete;
		~other_threads_held() { resume(); }

		explicit operator bool() const noexcept { return _held; }
		[[nodiscard]] error_code error() const noexcept { return _error; }
		// The system call that failed, for error().
		[[nodiscard]] const char* failed_call() const noexcept { return _failed_call; }

	private:
		bool hold_once(std::uint64_t begin, std::uint64_t end);
		void resume() noexcept;

		std::vector<unique_handle> _suspended;
		std::vector<std::uint32_t> _ids;
		error_code _error = 0;
		const char* _failed_call = "";
		bool _held = false;
	};
}
