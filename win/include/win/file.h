#pragma once
// A file read through its own handle. Free of system headers.

#include "win/handles.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace win
{
	// Reads a file in order, with a small buffer for short reads; long reads go straight into
	// the caller's memory. The C runtime's stream behind std::ifstream asks the system more on
	// every open than the one CreateFileW.
	class file_reader
	{
	public:
		explicit file_reader(std::wstring_view path);
		file_reader(const file_reader&) = delete;
		file_reader& operator=(const file_reader&) = delete;

		[[nodiscard]] bool is_open() const noexcept { return static_cast<bool>(_file); }

		// Up to `count` bytes; fewer only at the end of the file, or where a read fails.
		std::size_t read(void* out, std::size_t count) noexcept;
		// Moves back over the last `count` bytes read; false when the system refuses.
		bool back(std::uint64_t count) noexcept;

	private:
		// What one ReadFile gives, up to `count` bytes; 0 at the end of the file or on a failure.
		std::size_t read_some(void* out, std::size_t count) noexcept;

		unique_file _file;
		std::uint8_t _buffer[512];
		std::size_t _next = 0;  // the buffered bytes not read yet: [_next, _end)
		std::size_t _end = 0;
	};
}
