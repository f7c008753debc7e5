#pragma once
// What a failed call leaves, and its text. Free of system headers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win
{
	// The thread's last error, read right after a call that failed: whatever runs later (a handle
	// given back, a log line written) may change it.
	using error_code = std::uint32_t;

	// What a call that can fail gives: its value, or, when it failed, the error it left.
	template <class T> struct result
	{
		std::optional<T> value;
		error_code error = 0;

		explicit operator bool() const noexcept { return value.has_value(); }
	};

	// "<call> failed with code: 0x00000005 (Access is denied.)": the code, then the system's text
	// for it in UTF-8, left out when the system has none.
	std::string failed_with_code(std::string_view call, error_code error);
}
