#include "win/file.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace win
{
	file_reader::file_reader(std::wstring_view path)
		// Shared as the C runtime's fopen shares a file: a tool that holds it open for writing does
		// not stop the game's start.
		: _file(::CreateFileW(std::wstring(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
			OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
	{ }

	std::size_t file_reader::read_some(void* out, std::size_t count) noexcept
	{
		DWORD read = 0;
		const auto wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
		if (!_file || !::ReadFile(_file.get(), out, wanted, &read, nullptr))
			return 0;
		return read;
	}

	std::size_t file_reader::read(void* out, std::size_t count) noexcept
	{
		auto* const to = static_cast<std::uint8_t*>(out);
		std::size_t done = 0;
		while (done < count) {
			if (_next == _end) {
				const std::size_t left = count - done;
				// A long rest goes straight to the caller; a short one through the buffer, so that
				// the reads after it find their bytes there.
				if (left >= sizeof _buffer) {
					_next = _end = 0;  // back() must not find these bytes in the buffer
					const auto read = read_some(to + done, left);
					if (read == 0)
						break;
					done += read;
					continue;
				}
				_next = 0;
				_end = read_some(_buffer, sizeof _buffer);
				if (_end == 0)
					break;
			}
			const auto chunk = std::min(count - done, _end - _next);
			std::memcpy(to + done, _buffer + _next, chunk);
			_next += chunk;
			done += chunk;
		}
		return done;
	}

	bool file_reader::back(std::uint64_t count) noexcept
	{
		if (count <= _next) {
			_next -= static_cast<std::size_t>(count);
			return true;
		}
		// The handle stands past the buffered bytes that are not read yet.
		LARGE_INTEGER distance{};
		distance.QuadPart = -static_cast<LONGLONG>(count + (_end - _next));
		if (!_file || !::SetFilePointerEx(_file.get(), distance, nullptr, FILE_CURRENT))
			return false;
		_next = _end = 0;
		return true;
	}
}
