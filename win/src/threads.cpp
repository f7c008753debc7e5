#include "win/threads.h"

#include <windows.h>
#include <tlhelp32.h>

namespace win
{
	namespace
	{
		constexpr int attempts = 50;
	}

	other_threads_held::other_threads_held(const void* code, std::size_t count)
	{
		const auto begin = reinterpret_cast<std::uint64_t>(code);
		for (int attempt = 0; attempt < attempts && !_held; ++attempt) {
			_held = hold_once(begin, begin + count);
			if (_held || _error != ERROR_BUSY)
				return;
			resume();
			// Long enough for the thread inside to run on past the few bytes.
			::Sleep(1);
		}
	}

	// The threads are listed, and the room for their handles taken, before the first is
	// suspended: a held thread may hold the heap's lock, and an allocation would then wait for it
	// forever. A thread started after the list cannot be inside the code yet, unless it starts
	// there, which no thread of a game does.
	bool other_threads_held::hold_once(std::uint64_t begin, std::uint64_t end)
	{
		const DWORD process = ::GetCurrentProcessId(), self = ::GetCurrentThreadId();
		{
			const unique_file snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
			if (!snapshot) {
				_error = ::GetLastError();
				_failed_call = "CreateToolhelp32Snapshot";
				return false;
			}
			THREADENTRY32 entry{};
			entry.dwSize = sizeof entry;
			for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
				 more = ::Thread32Next(snapshot.get(), &entry))
				if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self)
					_ids.push_back(entry.th32ThreadID);
		}
		_suspended.reserve(_ids.size());

		for (const auto id : _ids) {
			unique_handle thread(
				::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, id));
			// A thread that ended since the list is no danger.
			if (!thread || ::SuspendThread(thread.get()) == static_cast<DWORD>(-1))
				continue;
			_suspended.push_back(std::move(thread));

			// Also waits for the suspension to take effect: SuspendThread only asks for it.
			CONTEXT context{};
			context.ContextFlags = CONTEXT_CONTROL;
			if (!::GetThreadContext(_suspended.back().get(), &context)) {
				_error = ::GetLastError();
				_failed_call = "GetThreadContext";
				return false;
			}
			// At the first byte, a thread runs the new instruction whole once it resumes.
			if (context.Rip > begin && context.Rip < end) {
				_error = ERROR_BUSY;
				return false;
			}
		}
		return true;
	}

	void other_threads_held::resume() noexcept
	{
		for (auto& thread : _suspended)
			::ResumeThread(thread.get());
		_suspended.clear();
		_ids.clear();
		_held = false;
	}
}
