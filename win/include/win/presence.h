#pragma once
// Whether anything stands at a path, as an explicit answer: a failed query is neither "there"
// nor "not there", and each caller decides which it means in its place. Free of system headers,
// so that the configuration's platform-free core can name the answer.

#include <string_view>

namespace win
{
	struct presence
	{
		enum class answer
		{
			absent,
			present,
			unknown,  // the system could not tell
		};
		answer is = answer::unknown;
		// Why the system could not tell: its error code (errno where there is no Windows).
		unsigned long error = 0;

		[[nodiscard]] bool present() const noexcept { return is == answer::present; }
		[[nodiscard]] bool absent() const noexcept { return is == answer::absent; }
	};

	// One attribute query. Absent only when the system says so: not found, a missing folder on
	// the way, a bad network path, an invalid name. One query, where the C runtime's stat
	// behind std::filesystem::exists searches the folder.
	presence presence_at(std::wstring_view path);

	namespace detail
	{
		// The answer after a failed attribute query with that error.
		presence presence_after(unsigned long error) noexcept;
	}
}
