// The presence test: absent only where the system says so, and a query it cannot answer told
// apart from both.

#include "win/presence.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace
{
	TEST(WinPresence, AnswersAbsentOnlyWhenTheSystemSaysSo)
	{
		const auto temp = std::filesystem::temp_directory_path();
		const auto file = temp / "orvelline presence.bin";
		std::ofstream(file) << "x";
		const struct
		{
			const char* name;
			std::wstring path;
			win::presence::answer is;
		} rows[] = {
			{ "a file", file.wstring(), win::presence::answer::present },
			{ "a folder", temp.wstring(), win::presence::answer::present },
			{ "a missing file", (temp / "no such file.bin").wstring(), win::presence::answer::absent },
			{ "a missing folder on the way", L"Z:\\no such folder\\no such file.bin", win::presence::answer::absent },
			{ "an invalid name", (temp / "a<b|c").wstring(), win::presence::answer::absent },
		};
		for (const auto& row : rows)
			EXPECT_EQ(win::presence_at(row.path).is, row.is) << row.name;
		std::filesystem::remove(file);

		// Where the system cannot tell, the answer says so and keeps the code.
		const std::pair<unsigned long, win::presence::answer> errors[] = {
			{ ERROR_FILE_NOT_FOUND, win::presence::answer::absent },
			{ ERROR_PATH_NOT_FOUND, win::presence::answer::absent },
			{ ERROR_BAD_NETPATH, win::presence::answer::absent },
			{ ERROR_INVALID_NAME, win::presence::answer::absent },
			{ ERROR_ACCESS_DENIED, win::presence::answer::unknown },
			{ ERROR_SHARING_VIOLATION, win::presence::answer::unknown },
			{ ERROR_NOT_READY, win::presence::answer::unknown },
		};
		for (const auto& [error, is] : errors) {
			const auto answer = win::detail::presence_after(error);
			EXPECT_EQ(answer.is, is) << error;
			EXPECT_EQ(answer.error, is == win::presence::answer::unknown ? error : 0ul) << error;
		}
	}
}
