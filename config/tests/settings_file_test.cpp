// A settings file on disk as players leave it: a folder in its place, or the file saved by
// Notepad as "Unicode" (UTF-16 with its byte-order mark). The same on every platform, so these
// run in the sanitizer build too.

#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/platform.h"
#include "fake_report.h"
#include "folder_fixture.h"
#include "ini_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace DKUtil::Config;
using namespace ini_fixture;
using namespace folder_fixture;

namespace
{
	// The text as UTF-16 after its byte-order mark, in the byte order asked for.
	std::string utf16(const std::u16string& text, bool big_endian)
	{
		std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
		for (const char16_t c : text) {
			const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
			bytes += big_endian ? std::string{ high, low } : std::string{ low, high };
		}
		return bytes;
	}

	// The settings file's path as the platform joins it.
	const std::string file_path = DKUtil::Config::detail::join_path(settings_folder, "Orvelline.ini");

	std::string loading_failed(const LoadedFile& loaded)
	{
		return "DKU_C: Parser#" + std::to_string(loaded.file.id()) + ": Loading failed! -> " + file_path + "\n";
	}
}

TEST_F(InFolder, AFolderInPlaceOfTheFileFailsToLoadAndStays)
{
	fs::create_directories(file_path);
	const LoadedFile loaded(true, false);

	ASSERT_EQ(fake_report::reports().size(), 1u);
	const auto& report = fake_report::reports()[0];
#ifdef _WIN32
	EXPECT_EQ(report.detail, loading_failed(loaded) + "Permission denied");
#else
	EXPECT_TRUE(report.detail.starts_with(loading_failed(loaded))) << report.detail;
#endif
	EXPECT_NE(report.function.find(recorded_name("Parse")), std::string::npos) << report.function;
	EXPECT_TRUE(loaded.interiors.value());
	EXPECT_TRUE(fs::is_directory(file_path));
}

TEST_F(InFolder, Utf16FilesAreReadAsTheirTextAndNeverWritten)
{
	const std::u16string text = u"; Réglages, Настройки, 設定 \xD83D\xDE80\r\n[General]\r\nbNoFastTravelInInteriors = "
								u"false\r\nbNoFastTravelOutsideShip = true\r\n";
	const struct
	{
		const char* name;
		std::string bytes;
		bool valid;
	} cases[] = {
		{ .name = "little endian", .bytes = utf16(text, false), .valid = true },
		{ .name = "big endian", .bytes = utf16(text, true), .valid = true },
		{ .name = "only the mark", .bytes = utf16(u"", true), .valid = true },
		{ .name = "lone high surrogate", .bytes = utf16(u"[General]\r\n\xD800", false), .valid = false },
		{ .name = "lone low surrogate", .bytes = utf16(u"\xDC00[General]", true), .valid = false },
		{ .name = "surrogates swapped", .bytes = utf16(u"\xDE80\xD83D", false), .valid = false },
		{ .name = "half a character at the end", .bytes = utf16(text, false) + "x", .valid = false },
	};
	for (const auto& c : cases) {
		fake_report::reports().clear();
		write_bytes(file_path, c.bytes);
		const LoadedFile loaded(true, false);

		std::vector<std::string> expected;
		if (!c.valid)
			expected.push_back(loading_failed(loaded) + "The file is not valid UTF-16 after its byte-order mark");
		EXPECT_EQ(fake_report::details(), expected) << c.name;
		const bool read = c.valid && c.bytes.size() > 2;
		EXPECT_EQ(loaded.interiors.value(), !read) << c.name;
		EXPECT_EQ(loaded.outside.value(), read) << c.name;
		EXPECT_EQ(read_bytes(file_path), c.bytes) << c.name;
	}
}
