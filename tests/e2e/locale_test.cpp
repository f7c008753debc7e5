// The whole start (load, log, settings, hooks acting on the INI) from game and Documents
// folders named in any script, under the code page the run was started with: a name the code
// page cannot hold must work as well as one it can.

#include "build_version.h"
#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace
{
	// The folder names players have, in scripts 1252, 1251 and 932 hold and in ones they do not.
	const struct
	{
		const char* name;
		const wchar_t* folder;
	} folders[] = {
		{ .name = "western", .folder = L"Jeux élite" },
		{ .name = "polish", .folder = L"Gry Łódź" },
		{ .name = "cyrillic", .folder = L"Игры" },
		{ .name = "japanese", .folder = L"ゲーム" },
		{ .name = "chinese", .folder = L"游戏 星空" },
		{ .name = "emoji", .folder = L"Star \xD83D\xDE80" },
	};

	// Settings away from the defaults, and a check whose answer only they change.
	const std::string ini = "[General]\r\nbNoFastTravelInInteriors = true\r\nbNoFastTravelOutsideShip = false\r\n";
	const std::vector<std::string> start = { "--send", "0", "--check", "2:true:present:ashore:interior" };
	const std::string restricted
		= "check 2:true:present:ashore:interior -> false (check 1 called 0, check 2 called 1, ship queries 1, "
		  "player read yes, arguments ok)";

	// The run was started with the locale whose code page it names; without one it is 1252.
	UINT expected_code_page()
	{
		const char* page = std::getenv("ORV_EXPECT_ACP");
		return page ? static_cast<UINT>(std::strtoul(page, nullptr, 10)) : 1252;
	}

	void expect_full_start(const e2e::GameFolder& game, const std::filesystem::path& log, const std::string& row)
	{
		game.write(game.ini_path(), ini);
		std::filesystem::remove(log);
		SCOPED_TRACE(row);
		const auto run = game.run_installed(start);
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(run.has_line("load true"));
		EXPECT_TRUE(run.lines_starting("box ").empty());
		EXPECT_TRUE(run.has_line(restricted));
		EXPECT_EQ(game.read(game.ini_path()), ini);
		EXPECT_NE(
			e2e::read_file(log).find("Orvelline v" + e2e::build_version::number_text + " loaded"), std::string::npos);
	}

	// Points the user's Documents folder elsewhere for the test's life, as a player may have moved it.
	class MovedDocuments
	{
	public:
		explicit MovedDocuments(const std::filesystem::path& folder)
		{
			HKEY key = nullptr;
			::RegOpenKeyExW(HKEY_CURRENT_USER,
				L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
				KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
			_key.reset(key);
			wchar_t old[MAX_PATH * 2]{};
			DWORD size = sizeof old;
			DWORD type = 0;
			if (::RegQueryValueExW(key, L"Personal", nullptr, &type, reinterpret_cast<BYTE*>(old), &size)
				== ERROR_SUCCESS)
				_previous = std::wstring(old), _type = type;
			std::filesystem::create_directories(folder);
			set(folder.native(), REG_EXPAND_SZ);
		}
		~MovedDocuments()
		{
			if (_previous)
				set(*_previous, _type);
			else
				::RegDeleteValueW(static_cast<HKEY>(_key.get()), L"Personal");
		}
		MovedDocuments(const MovedDocuments&) = delete;
		MovedDocuments& operator=(const MovedDocuments&) = delete;

	private:
		void set(const std::wstring& value, DWORD type)
		{
			::RegSetValueExW(static_cast<HKEY>(_key.get()), L"Personal", 0, type,
				reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
		}

		std::unique_ptr<HKEY__, decltype(&::RegCloseKey)> _key{ nullptr, &::RegCloseKey };
		std::optional<std::wstring> _previous;
		DWORD _type = REG_EXPAND_SZ;
	};
}

TEST(Locale, TheRunHasTheCodePageItWasStartedFor) { ASSERT_EQ(::GetACP(), expected_code_page()); }

TEST(Locale, AGameFolderInAnyScriptStartsFully)
{
	for (const auto& f : folders) {
		const e2e::GameFolder game(std::filesystem::path(L"locale_game") / f.folder);
		expect_full_start(game, e2e::log_path(), f.name);
	}
}

TEST(Locale, ADocumentsFolderInAnyScriptGetsTheLog)
{
	const e2e::GameFolder game("locale_documents");
	for (const auto& f : folders) {
		const auto documents = e2e::bin_folder().parent_path() / "e2e-work" / L"locale_documents_home" / f.folder;
		const MovedDocuments moved(documents);
		ASSERT_EQ(e2e::log_path(), documents / "My Games" / "Starfield" / "SFSE" / "Logs" / "Orvelline.log") << f.name;
		expect_full_start(game, e2e::log_path(), f.name);
	}
}

// The settings file is UTF-8; its values reach the dialog in the code page the box reads.
TEST(Locale, TheSettingsDialogShowsAValueInTheCodePage)
{
	const struct
	{
		const char* value;  // UTF-8, as written in the file
		std::map<UINT, std::string> shown;
	} rows[] = {
		{ .value = "vrai\xC3\xA9", .shown = { { 1252, "vrai\xE9" }, { 1251, "vrai?" }, { 932, "vrai?" } } },
		{ .value = "\xD0\xB4\xD0\xB0", .shown = { { 1252, "??" }, { 1251, "\xE4\xE0" }, { 932, "\x84\x74\x84\x70" } } },
	};
	const e2e::GameFolder game("locale_dialog");
	for (const auto& row : rows) {
		SCOPED_TRACE(row.value);
		game.write(game.ini_path(), std::string("[General]\r\nbNoFastTravelInInteriors = ") + row.value + "\r\n");
		const auto run = game.run({});
		const e2e::ShownOnFailure shown(run);
		const auto boxes = run.lines_starting("box A style=0x34 caption=Orvelline text=");
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_NE(boxes[0].find("Key: bNoFastTravelInInteriors, Expected: Boolean, Value: "
					  + row.shown.at(expected_code_page()) + "\\n\\nContinuing may result"),
			std::string::npos)
			<< boxes[0];
	}
}
