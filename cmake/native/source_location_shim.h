#pragma once
// clang 14 with libstdc++ 12 has no std::source_location (libstdc++ needs a builtin that
// clang gained later). The native test build, and only it, fills the gap from clang's older
// builtins; function names are then plain names, not full signatures.

#include <source_location>
#include <version>

#if !defined(__cpp_lib_source_location)
namespace std
{
	struct source_location
	{
		static constexpr source_location current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
			const char* function = __builtin_FUNCTION()) noexcept
		{
			source_location loc;
			loc._file = file;
			loc._line = line;
			loc._function = function;
			return loc;
		}

		constexpr source_location() noexcept = default;
		constexpr const char* file_name() const noexcept { return _file; }
		constexpr const char* function_name() const noexcept { return _function; }
		constexpr unsigned line() const noexcept { return _line; }
		constexpr unsigned column() const noexcept { return 0; }

	private:
		const char* _file = "";
		const char* _function = "";
		unsigned _line = 0;
	};
}
#endif
