// The file reader behind the address library's stream, against a string's buffer over the same
// bytes: every read, tell and seek must give the same answer, across its buffer's edges and past
// the end of the file.

#include "win/win.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	std::string bytes_of(std::size_t size)
	{
		std::mt19937 random(7);
		std::string bytes(size, '\0');
		for (auto& byte : bytes)
			byte = static_cast<char>(random());
		return bytes;
	}

	TEST(WinFileReader, ReadsAndSeeksAsAStringBufferDoes)
	{
		const auto path = std::filesystem::temp_directory_path() / "orvelline-file-reader.bin";
		const auto bytes = bytes_of(3000);
		std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		{
			win::file_reader file(path.wstring());
			ASSERT_TRUE(file.is_open());
			std::stringbuf expected(bytes, std::ios::in);
			std::mt19937 random(11);
			std::streambuf& a = file;
			std::streambuf& b = expected;
			for (int step = 0; step < 3000; ++step) {
				SCOPED_TRACE(step);
				switch (random() % 5) {
				case 0: ASSERT_EQ(a.sbumpc(), b.sbumpc()); break;
				case 1: {
					// Short reads go through the buffer, long ones past it.
					const auto count
						= static_cast<std::streamsize>(random() % 3 == 0 ? random() % 1500 : random() % 40);
					std::string got_a(static_cast<std::size_t>(count), '\0'), got_b = got_a;
					ASSERT_EQ(a.sgetn(got_a.data(), count), b.sgetn(got_b.data(), count));
					ASSERT_EQ(got_a, got_b);
					break;
				}
				case 2:
					ASSERT_EQ(
						a.pubseekoff(0, std::ios::cur, std::ios::in), b.pubseekoff(0, std::ios::cur, std::ios::in));
					break;
				case 3: {
					const auto back = -static_cast<std::streamoff>(random() % 600);
					const auto at = b.pubseekoff(0, std::ios::cur, std::ios::in);
					if (at + back >= 0) {
						ASSERT_EQ(a.pubseekoff(back, std::ios::cur, std::ios::in),
							b.pubseekoff(back, std::ios::cur, std::ios::in));
					}
					break;
				}
				default: {
					const auto to = static_cast<std::streamoff>(random() % bytes.size());
					const auto from_end = -static_cast<std::streamoff>(random() % bytes.size());
					if (random() % 2)
						ASSERT_EQ(a.pubseekpos(to, std::ios::in), b.pubseekpos(to, std::ios::in));
					else
						ASSERT_EQ(a.pubseekoff(from_end, std::ios::end, std::ios::in),
							b.pubseekoff(from_end, std::ios::end, std::ios::in));
				}
				}
			}
		}
		std::filesystem::remove(path);
	}

	TEST(WinFileReader, AMissingFileIsNotOpen)
	{
		EXPECT_FALSE(win::file_reader(L"Z:\\no such folder\\no such file.bin").is_open());
	}
}
