// The conversions between UTF-16 and the code pages: exact texts both ways, and an empty answer
// (never a '?' or a look-alike letter) for bytes or characters the code page cannot hold; and
// the text of a failed call.

#include "win/win.h"

#include <gtest/gtest.h>
#include <windows.h>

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

	// A failure's report gives back what the failed steps held before it reads the code.
	TEST(WinText, AFailedCallKeepsItsCodeWhileResourcesAreGivenBack)
	{
		// Heap memory is neither a view nor a block's base, so giving it back fails with an error
		// of its own.
		const auto heap = std::make_unique<int>();
		void* const not_ours = heap.get();
		const struct
		{
			const char* name;
			std::function<void()> give_back;
		} cases[] = {
			{ .name = "a view, reset",
				.give_back =
					[&] {
						win::unique_view view(not_ours);
						view.reset();
					} },
			{ .name = "a block, destroyed", .give_back = [&] { win::unique_virtual block(not_ours); } },
		};
		for (const auto& c : cases) {
			::SetLastError(0x7B);
			c.give_back();
			EXPECT_EQ(win::failed_with_code("CreateFileMappingW"), "CreateFileMappingW failed with code: 0x0000007B")
				<< c.name;
		}
	}
}
