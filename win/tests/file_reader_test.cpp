// The file reader behind the address library's reader, against the same bytes in memory: every
// read and every step back must give the same answer, across its buffer's edges and past the
// end of the file.

#include "win/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

	TEST(WinFileReader, ReadsAndStepsBackAsTheBytesLie)
	{
		const auto path = std::filesystem::temp_directory_path() / "orvelline-file-reader.bin";
		const auto bytes = bytes_of(3000);
		std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		{
			win::file_reader file(path.wstring());
			ASSERT_TRUE(file.is_open());
			std::size_t at = 0;  // where the reader must stand
			std::mt19937 random(11);
			for (int step = 0; step < 3000; ++step) {
				SCOPED_TRACE(step);
				if (random() % 3 == 0) {
					const std::size_t back = random() % 600;
					if (back <= at) {
						ASSERT_TRUE(file.back(back));
						at -= back;
					}
					continue;
				}
				// Short reads go through the buffer, long ones past it.
				const std::size_t count = random() % 3 == 0 ? random() % 1500 : random() % 40;
				std::string got(count, '\0');
				const auto read = file.read(got.data(), count);
				ASSERT_EQ(read, std::min(count, bytes.size() - at));
				got.resize(read);
				ASSERT_EQ(got, bytes.substr(at, read));
				at += read;
			}
		}
		std::filesystem::remove(path);
	}

	TEST(WinFileReader, AMissingFileIsNotOpenAndReadsNothing)
	{
		win::file_reader file(L"Z:\\no such folder\\no such file.bin");
		EXPECT_FALSE(file.is_open());
		char byte;
		EXPECT_EQ(file.read(&byte, 1), 0u);
	}
}
