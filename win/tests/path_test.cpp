// Joining paths, and the current folder as the system names it.

#include "win/path.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
	TEST(WinPath, JoinsWithOneSeparator)
	{
		const struct
		{
			std::wstring_view folder, name, joined;
		} rows[] = {
			{ L"C:\\Games\\Starfield", L"Data\\SFSE\\Plugins", L"C:\\Games\\Starfield\\Data\\SFSE\\Plugins" },
			{ L"C:\\", L"Data", L"C:\\Data" },
			{ L"D:/games/", L"Data", L"D:/games/Data" },
			{ L"", L"My Games\\Starfield", L"My Games\\Starfield" },
		};
		for (const auto& row : rows) {
			EXPECT_EQ(win::join_path(row.folder, row.name), row.joined);
			// The narrow form joins the same way.
			const std::string folder(row.folder.begin(), row.folder.end()), name(row.name.begin(), row.name.end());
			EXPECT_EQ(win::join_path(folder, name), std::string(row.joined.begin(), row.joined.end()));
		}
	}

#ifdef _WIN32
	TEST(WinPath, CurrentFolderFollowsTheProcess)
	{
		const auto before = win::current_folder();
		ASSERT_TRUE(before);
		wchar_t temp[MAX_PATH + 1];
		ASSERT_NE(::GetTempPathW(MAX_PATH + 1, temp), 0u);
		ASSERT_TRUE(::SetCurrentDirectoryW(temp));
		const auto now = win::current_folder();
		ASSERT_TRUE(::SetCurrentDirectoryW(before->c_str()));
		ASSERT_TRUE(now);
		// The system keeps the current folder without the separator that GetTempPath ends with.
		EXPECT_EQ(win::join_path(*now, L""), win::join_path(std::wstring_view(temp), L""));
	}
#endif
}
