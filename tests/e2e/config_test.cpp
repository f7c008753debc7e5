// Orvelline.ini through the real DLL: the default file on a fresh start, a present file left
// as the user wrote it, and the reports for values and files that cannot be used.

#include "box_line.h"
#include "game_run.h"
#include "plugin/settings.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
	// Every setting of the list with its default, in the list's order.
	std::string default_ini()
	{
		std::string text = "[General]\r\n";
		for (const auto& entry : settings::registered)
			text += std::string(entry.setting.key()) + " = " + (entry.default_value ? "true" : "false") + "\r\n";
		return text;
	}
	constexpr std::uint32_t exit_code_user_exit = 0x4641494C;

	// The one warning box a report shows: its style, caption and the detail in its body.
	void expect_one_report(const e2e::GameRun& run, const std::string& detail)
	{
		const auto boxes = run.lines_starting("box ");
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_TRUE(boxes[0].starts_with("box A style=0x34 caption=Orvelline text=Error occurred at code ->"))
			<< boxes[0];
		EXPECT_NE(boxes[0].find("\\n\\nDetail ->\\n" + standin::box_escape(detail) + "\\n\\nContinuing may result"),
			std::string::npos)
			<< boxes[0];
		// Logged first, in the log file, which exists by the time settings load.
		const auto log = e2e::read_file(e2e::log_path());
		const e2e::ShownOnFailure shown("the log", log);
		EXPECT_NE(log.find("[critical]"), std::string::npos);
		EXPECT_NE(log.find(detail.substr(0, detail.find('\n'))), std::string::npos);
	}
}

TEST(Settings, AFreshStartWritesTheDefaultFileAndAPresentOneIsNeverRewritten)
{
	const e2e::GameFolder game("config_fresh");
	{
		const auto run = game.run({});
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(run.has_line("load true"));
		EXPECT_TRUE(run.lines_starting("box ").empty());
		EXPECT_EQ(game.read(game.ini_path()), default_ini());
	}

	// What the user wrote stays as it is: incomplete, unsorted, other keys, an empty file.
	for (const auto& text : { std::string("[General]\nbNoFastTravelOutsideShip = true\n"),
			 std::string("; mine\r\n[Zeta]\r\nbNoFastTravelInInteriors=TRUE\r\n[Alpha]\r\nsOther = x\r\n"),
			 std::string() }) {
		SCOPED_TRACE(text);
		game.write(game.ini_path(), text);
		const auto run = game.run({});
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(run.lines_starting("box ").empty());
		EXPECT_EQ(game.read(game.ini_path()), text);
	}
}

TEST(Settings, ValuesThatAreNoBooleanAreReportedAndTheirSettingKeepsItsDefault)
{
	const e2e::GameFolder game("config_mismatch");
	for (const std::string value : { "yes", "2", "", "\"true\"", "truee" }) {
		SCOPED_TRACE(value);
		const std::string text = "[General]\r\nbNoFastTravelInInteriors = " + value + "\r\n";
		game.write(game.ini_path(), text);
		const std::string detail
			= "DKU_C: Parser#0: Invalid bool input\nValue type mismatch!\nFile: "
			  "Data\\SFSE\\Plugins\\Orvelline.ini\nKey: bNoFastTravelInInteriors, Expected: Boolean, Value: "
			+ value;

		// No, or a box that cannot show: the plug-in loads on.
		for (const char* answer : { "no", "fail" }) {
			SCOPED_TRACE(answer);
			const auto run = game.run({ "--answer", answer });
			const e2e::ShownOnFailure shown(run);
			EXPECT_EQ(run.exit_code, 0u);
			EXPECT_TRUE(run.has_line("load true"));
			expect_one_report(run, detail);
		}
		const auto run = game.run({ "--answer", "yes" });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, exit_code_user_exit);
		EXPECT_FALSE(run.has_line("load true"));
		EXPECT_EQ(game.read(game.ini_path()), text);
	}
}

TEST(Settings, EachBadKeyGetsItsOwnReport)
{
	const e2e::GameFolder game("config_two_bad");
	game.write(game.ini_path(), "[General]\nbNoFastTravelInInteriors = on\n[Other]\nbNoFastTravelOutsideShip = off\n");
	const auto run = game.run({ "--answer", "no", "--answer", "no" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	const auto boxes = run.lines_starting("box ");
	ASSERT_EQ(boxes.size(), 2u);
	// Sections are read sorted by name, so General comes first.
	EXPECT_NE(boxes[0].find("Key: bNoFastTravelInInteriors, Expected: Boolean, Value: on"), std::string::npos)
		<< boxes[0];
	EXPECT_NE(boxes[1].find("Key: bNoFastTravelOutsideShip, Expected: Boolean, Value: off"), std::string::npos)
		<< boxes[1];
}

TEST(Settings, AFileThatCannotBeReadOrWrittenIsReportedAndLoadingGoesOn)
{
	// A folder where the file should be counts as present, and reading it fails.
	{
		SCOPED_TRACE("a folder in its place");
		const e2e::GameFolder game("config_folder");
		std::filesystem::create_directories(game.ini_path());
		{
			const auto run = game.run({ "--answer", "no" });
			const e2e::ShownOnFailure shown(run);
			EXPECT_EQ(run.exit_code, 0u);
			EXPECT_TRUE(run.has_line("load true"));
			const auto boxes = run.lines_starting("box ");
			ASSERT_EQ(boxes.size(), 1u);
			EXPECT_NE(boxes[0].find(standin::box_escape(
						  "Detail ->\nDKU_C: Parser#0: Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini\n")),
				std::string::npos)
				<< boxes[0];
			EXPECT_TRUE(std::filesystem::is_directory(game.ini_path()));
		}
		const auto run = game.run({ "--answer", "yes" });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, exit_code_user_exit);
	}
	// The plug-in loaded from elsewhere, with no Data\SFSE\Plugins to write into.
	{
		SCOPED_TRACE("no folder to write into");
		const e2e::GameFolder game("config_unwritable");
		std::filesystem::rename(game.plugins() / "Orvelline.dll", game.root() / "Orvelline.dll");
		std::filesystem::remove_all(game.root() / "Data");
		{
			const auto run = game.run({ "--dll", "Orvelline.dll", "--addrlib", "none", "--answer", "no" });
			const e2e::ShownOnFailure shown(run);
			EXPECT_EQ(run.exit_code, 0u);
			EXPECT_TRUE(run.has_line("load true"));
			expect_one_report(run, "DKU_C: Parser#0: Writing file failed!\nNo such file or directory");
			EXPECT_FALSE(std::filesystem::exists(game.root() / "Data"));
		}
		const auto run = game.run({ "--dll", "Orvelline.dll", "--addrlib", "none", "--answer", "yes" });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, exit_code_user_exit);
	}
}

TEST(Settings, AUnicodeFileFromNotepadIsReadAndLeftAsItIs)
{
	// UTF-16 of a text, little or big endian, after its byte-order mark.
	const auto utf16 = [](const std::u16string& text, bool big_endian) {
		std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
		for (const char16_t c : text) {
			const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
			bytes += big_endian ? std::string{ high, low } : std::string{ low, high };
		}
		return bytes;
	};
	const std::u16string text = u"; Réglages, Настройки\r\n[General]\r\nbNoFastTravelInInteriors = "
								u"true\r\nbNoFastTravelOutsideShip = false\r\n";
	const std::vector<std::string> args = { "--send", "0", "--check", "2:true:present:ashore:interior" };
	const std::string restricted
		= "check 2:true:present:ashore:interior -> false (check 1 called 0, check 2 called 1, ship queries 1, "
		  "player read yes, arguments ok)";
	const std::string unrestricted
		= "check 2:true:present:ashore:interior -> true (check 1 called 0, check 2 called 1, ship queries 0, "
		  "player read yes, arguments ok)";
	const e2e::GameFolder game("config_utf16");
	for (const bool big_endian : { false, true }) {
		SCOPED_TRACE(big_endian ? "big endian" : "little endian");
		const auto bytes = utf16(text, big_endian);
		game.write(game.ini_path(), bytes);
		const auto run = game.run(args);
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(run.lines_starting("box ").empty());
		EXPECT_TRUE(run.has_line(restricted));
		EXPECT_EQ(game.read(game.ini_path()), bytes);
	}

	// After the mark, a lone surrogate or half a character: the load fails and says why.
	for (const auto& broken :
		{ utf16(u"[General]\r\nbNoFastTravelInInteriors = true\xD800\r\n", false), utf16(u"[General]", true) + "x" }) {
		game.write(game.ini_path(), broken);
		auto with_answer = args;
		with_answer.insert(with_answer.begin(), { "--answer", "no" });
		const auto run = game.run(with_answer);
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		expect_one_report(run,
			"DKU_C: Parser#0: Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini\nThe file is not valid UTF-16 "
			"after its byte-order mark");
		EXPECT_TRUE(run.has_line(unrestricted)) << "the settings keep their defaults";
		EXPECT_EQ(game.read(game.ini_path()), broken);
	}
}

// The plug-in reads such a line as no setting, so the rule written there is off: the log says
// so once per line, with the key it reads instead, and shows no box. A clean file adds nothing.
TEST(Settings, ALineThatLooksLikeASettingButSetsNothingIsOneLogWarning)
{
	const std::string unread = "warning unread_lines.cpp: Orvelline.ini line ";
	const struct
	{
		const char* name;
		std::string ini;
		std::vector<std::string> log;  // the entries after the start's
	} rows[] = {
		{ .name = "a clean file with a comment and a key of no setting",
			.ini = "; mine\r\n[General]\r\nbNoFastTravelInInteriors = true\r\nsNote = x\r\n",
			.log = {} },
		{ .name = "a key in other letter case",
			.ini = "[General]\r\nbNoFastTravelOutsideship = true\r\n",
			.log = { unread
				+ "2 sets nothing: bNoFastTravelOutsideship = true; the key read is bNoFastTravelOutsideShip, "
				  "written exactly so" } },
		{ .name = "a letter dropped, no \"=\", a colon",
			.ini = "[General]\r\nbNoFastTraveOutsideShip = true\r\nbNoFastTravelOutsideShip true\r\n"
				   "bNoFastTravelInInteriors: 1\r\n",
			.log = { unread
					+ "2 sets nothing: bNoFastTraveOutsideShip = true; the key read is bNoFastTravelOutsideShip, "
					  "written exactly so",
				unread
					+ "3 sets nothing: bNoFastTravelOutsideShip true; the key read is bNoFastTravelOutsideShip, on a "
					  "line with \"=\"",
				unread
					+ "4 sets nothing: bNoFastTravelInInteriors: 1; the key read is bNoFastTravelInInteriors, on a "
					  "line with \"=\"" } },
		{ .name = "keys in other words",
			.ini = "[General]\r\nbNoFastTravelOutsideOfShip = true\r\nb_No_Fast_Travel_Inside_Interiors = 1\r\n",
			.log = { unread
					+ "2 sets nothing: bNoFastTravelOutsideOfShip = true; the key read is bNoFastTravelOutsideShip, "
					  "written exactly so",
				unread
					+ "3 sets nothing: b_No_Fast_Travel_Inside_Interiors = 1; the key read is "
					  "bNoFastTravelInInteriors, written exactly so" } },
		{ .name = "the right key below the same key in other letter case",
			.ini = "[General]\r\nbnoFastTravelInInteriors = false\r\nbNoFastTravelInInteriors = true\r\n",
			.log = { unread
					+ "2 sets nothing: bnoFastTravelInInteriors = false; the key read is bNoFastTravelInInteriors, "
					  "written exactly so",
				unread
					+ "3 sets nothing: bNoFastTravelInInteriors = true; line 2 names the same key first, as "
					  "bnoFastTravelInInteriors, so the key read is bNoFastTravelInInteriors, written exactly so on "
					  "that line" } },
	};
	const e2e::GameFolder game("config_unread");
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		game.write(game.ini_path(), row.ini);
		const auto run = game.run({});
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(run.lines_starting("box ").empty());
		EXPECT_EQ(e2e::log_entries_after_start(), row.log);
		EXPECT_EQ(game.read(game.ini_path()), row.ini);
	}
}
