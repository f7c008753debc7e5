// The conversions between UTF-16 and the code pages: exact texts both ways, and an empty answer
// (never a '?' or a look-alike letter) for bytes or characters the code page cannot hold; and
// the text of a failed call.

#include "win/error.h"
#include "win/handles.h"
#include "win/memory.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace
{
	struct WidenCase
	{
		const char* name;
		unsigned code_page;
		std::string text;
		std::optional<std::wstring> wide;
	};

	TEST(WinText, WidenGivesTheWholeTextOrNothing)
	{
		const WidenCase cases[] = {
			{ .name = "empty", .code_page = win::utf8, .text = "", .wide = std::wstring() },
			{ .name = "ascii", .code_page = win::utf8, .text = "Data\\SFSE", .wide = L"Data\\SFSE" },
			{ .name = "cyrillic", .code_page = win::utf8, .text = "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B", .wide = L"Игры" },
			{ .name = "cjk",
				.code_page = win::utf8,
				.text = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0",
				.wide = L"ゲーム" },
			{ .name = "emoji", .code_page = win::utf8, .text = "\xF0\x9F\x9A\x80", .wide = L"\xD83D\xDE80" },
			{ .name = "bad continuation", .code_page = win::utf8, .text = "a\xC3\x28", .wide = std::nullopt },
			{ .name = "lone continuation", .code_page = win::utf8, .text = "\x80", .wide = std::nullopt },
			{ .name = "overlong slash", .code_page = win::utf8, .text = "\xC0\xAF", .wide = std::nullopt },
			{ .name = "cut sequence", .code_page = win::utf8, .text = "ok\xE3\x82", .wide = std::nullopt },
			{ .name = "encoded surrogate", .code_page = win::utf8, .text = "\xED\xA0\x80", .wide = std::nullopt },
			{ .name = "1252 accent", .code_page = 1252, .text = "Jeux \xE9lite", .wide = L"Jeux élite" },
			{ .name = "1251 cyrillic", .code_page = 1251, .text = "\xC8\xE3\xF0\xFB", .wide = L"Игры" },
			{ .name = "932 katakana", .code_page = 932, .text = "\x83\x51\x81\x5B\x83\x80", .wide = L"ゲーム" },
			{ .name = "932 cut lead byte", .code_page = 932, .text = "a\x83", .wide = std::nullopt },
		};
		for (const auto& c : cases)
			EXPECT_EQ(win::widen(c.text, c.code_page), c.wide) << c.name;
	}

	struct NarrowCase
	{
		const char* name;
		unsigned code_page;
		std::wstring wide;
		std::optional<std::string> text;
	};

	TEST(WinText, NarrowGivesTheWholeTextOrNothing)
	{
		const NarrowCase cases[] = {
			{ .name = "empty", .code_page = win::utf8, .wide = std::wstring(), .text = "" },
			{ .name = "cyrillic", .code_page = win::utf8, .wide = L"Игры", .text = "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B" },
			{ .name = "emoji", .code_page = win::utf8, .wide = L"\xD83D\xDE80", .text = "\xF0\x9F\x9A\x80" },
			{ .name = "lone high surrogate", .code_page = win::utf8, .wide = L"a\xD83D", .text = std::nullopt },
			{ .name = "lone low surrogate", .code_page = win::utf8, .wide = L"\xDE80z", .text = std::nullopt },
			{ .name = "swapped pair", .code_page = win::utf8, .wide = L"\xDE80\xD83D", .text = std::nullopt },
			{ .name = "1252 accent", .code_page = 1252, .wide = L"Jeux élite", .text = "Jeux \xE9lite" },
			{ .name = "1252 cyrillic", .code_page = 1252, .wide = L"Игры", .text = std::nullopt },
			// Best fit would give a plain L: another folder's name.
			{ .name = "1252 best fit", .code_page = 1252, .wide = L"Łódź", .text = std::nullopt },
			{ .name = "1252 emoji", .code_page = 1252, .wide = L"\xD83D\xDE80", .text = std::nullopt },
			{ .name = "1251 cyrillic", .code_page = 1251, .wide = L"Игры", .text = "\xC8\xE3\xF0\xFB" },
			{ .name = "932 katakana", .code_page = 932, .wide = L"ゲーム", .text = "\x83\x51\x81\x5B\x83\x80" },
			{ .name = "932 cyrillic outside", .code_page = 932, .wide = L"Ӂ", .text = std::nullopt },
		};
		for (const auto& c : cases)
			EXPECT_EQ(win::narrow(c.wide, c.code_page), c.text) << c.name;
	}

	TEST(WinText, ShownTextReplacesWhatCannotConvert)
	{
		EXPECT_EQ(win::to_utf8(L"Игры\\a"), "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\\a");
		EXPECT_EQ(win::to_utf8(L"a\xD83D"
							   L"b"),
			"a\xEF\xBF\xBD"
			"b");
	}

	// The code is the one the failed call left, whatever ran between the failure and its report.
	TEST(WinText, AFailedCallKeepsItsOwnCode)
	{
		static std::uint8_t in_image[16];
		// Reserved, not committed: no protection of its own to change.
		const win::unique_virtual reserved(::VirtualAlloc(nullptr, 0x10000, MEM_RESERVE, PAGE_NOACCESS));
		ASSERT_TRUE(reserved);
		const struct
		{
			const char* name;
			std::function<win::error_code()> fail;
			win::error_code code;
		} cases[] = {
			{ .name = "VirtualQuery",
				.fail = [] { return win::query_memory(~std::uint64_t{ 0 }).error; },
				.code = ERROR_INVALID_PARAMETER },
			{ .name = "VirtualAlloc",
				.fail = [] { return win::allocate_code(reinterpret_cast<std::uint64_t>(in_image), 64).error; },
				.code = ERROR_INVALID_ADDRESS },
			{ .name = "VirtualProtect",
				.fail = [&] { return win::unprotect(reserved.get(), 5).error(); },
				.code = ERROR_INVALID_ADDRESS },
		};
		for (const auto& c : cases) {
			const auto error = c.fail();
			::SetLastError(ERROR_ACCESS_DENIED);  // as a step between the failure and its report may
			EXPECT_EQ(error, c.code) << c.name;
		}
	}

	TEST(WinText, AFailedCallSaysItsCodeAndTheSystemsText)
	{
		::SetLastError(ERROR_ACCESS_DENIED);
		const auto text = win::failed_with_code("CreateFileMappingW", ERROR_INVALID_NAME);
		const std::string start = "CreateFileMappingW failed with code: 0x0000007B (";
		EXPECT_TRUE(text.starts_with(start) && text.size() > start.size() + 1 && text.ends_with(")")) << text;
		EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "one line, as a log entry is";

		// A code the system has no text for (an application's own, bit 29) stands alone.
		EXPECT_EQ(win::failed_with_code("Call", 0x20001234), "Call failed with code: 0x20001234");
	}
}
