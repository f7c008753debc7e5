#pragma once
// A standard stream's buffer as the address library's reader, for the installation check, the
// tests and the fuzzer; the plug-in reads its file through istream_t instead.

#include "REL/database.h"

#include <istream>

namespace REL::database
{
	// Reads straight through the buffer, so that it stands where the reading stopped.
	class stream_reader final : public reader
	{
	public:
		explicit stream_reader(std::istream& in) : _buffer(*in.rdbuf()) { }

		std::size_t read(std::uint8_t* out, std::size_t count) override
		{
			return static_cast<std::size_t>(
				_buffer.sgetn(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count)));
		}
		[[nodiscard]] bool can_go_back() const override
		{
			return _buffer.pubseekoff(0, std::ios::cur, std::ios::in) != std::streampos(-1);
		}
		void back(std::size_t count) override
		{
			_buffer.pubseekoff(-static_cast<std::streamoff>(count), std::ios::cur, std::ios::in);
		}

	private:
		std::streambuf& _buffer;
	};
}
