// What the installation check says of the settings, run as a player runs it: each line the
// plug-in reads otherwise than it seems, set against what the plug-in itself then does in the
// stand-in game; a file it cannot read as text; both settings off; and the folders the plug-in
// must write.

#include "box_line.h"
#include "check_fixture.h"
#include "installed_game.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace check_fixture;
using namespace check_test;

namespace
{
	// The words the check uses for the settings file in the game folder; they are part of the
	// expected text, so they must match it letter for letter.
	const std::string copy = "Data\\SFSE\\Plugins\\Orvelline.ini in the game folder";
	// How the last line begins when there is a warning and no failure; the exit code is then 0.
	const std::string warned = "Orvelline will load, but see the lines marked [WARN] for what to put right.";

	// The settings as the plug-in applies them in the game: an allowed check ashore outdoors is
	// refused only outside the ship, one in an interior by either setting.
	struct Applied
	{
		bool interiors;
		bool outside_ship;
	};

	// Reads the settings back from behaviour. The game is asked for one travel check outdoors and
	// one in an interior, and "-> false" marks a refusal. Refused outdoors means outside_ship;
	// refused only inside means interiors. With outside_ship on, the interior is refused either
	// way, so interiors comes back false whatever its value.
	Applied applied_in_game(const e2e::GameFolder& game)
	{
		const auto run = game.run({ "--answer", "no", "--send", "0", "--then", "check:1:true:present:ashore:exterior",
			"--then", "check:2:true:present:ashore:interior" });
		const auto checks = run.lines_starting("check ");
		EXPECT_EQ(checks.size(), 2u) << run.out;
		// A fatal assertion returns nothing, which a function with a result cannot use, so the
		// count is expected above and tested again here before the two lines are read by index.
		if (checks.size() != 2)
			return {};
		// Taken by position, so the lines must come in the order the checks were sent: outdoors
		// first.
		const bool outside = checks[0].find("-> false") != std::string::npos;
		const bool inside = checks[1].find("-> false") != std::string::npos;
		// Both refused gives { false, true }; refused in the interior alone gives { true, false };
		// neither gives { false, false }.
		return { inside && !outside, outside };
	}

	// Turns values into the lines in which the check gives its account of both settings. Fed with
	// what the game did, they tie the check's words to the plug-in's behaviour.
	std::string applied_lines(Applied values)
	{
		return setting_lines(
			{ { "bNoFastTravelInInteriors", values.interiors }, { "bNoFastTravelOutsideShip", values.outside_ship } });
	}

	// The text must end in a line break, which the search steps over by starting at size - 2. For
	// "a\nb\n" it finds index 1 and returns "b\n". With no earlier break rfind gives npos, and
	// adding 1 wraps to 0, so the whole text comes back.
	std::string last_line(const std::string& out) { return out.substr(out.rfind('\n', out.size() - 2) + 1); }
}

TEST(SettingsAccount, EachLineThePlugInReadsOtherwiseThanItSeemsIsNamedWithItsFix)
{
	const struct
	{
		const char* name;
		std::string ini;
		std::string lines;  // what the check says of the file's lines
		Applied read;       // what the plug-in then reads, the check's account and the game's alike
		// Used only in rows without a failure: it tells whether the check then warns or gives its
		// OK line for the file.
		bool warns = true;
	} rows[] = {
		{ .name = "a setting's key and value without \"=\"",
			.ini = "[General]\r\nbNoFastTravelOutsideShip true\r\n",
			.lines = "[FAIL] Settings: line 2: bNoFastTravelOutsideShip true sets nothing: Orvelline reads a setting "
					 "only from a line with \"=\"; the rule written there is not applied\n"
					 "       Fix: write the line as bNoFastTravelOutsideShip = true in "
				+ copy + "\n",
			.read = { false, false } },
		{ .name = "a misspelt key, a colon and a value",
			.ini = "[General]\r\nbnofasttraveloutsideship: 1\r\n",
			.lines = "[FAIL] Settings: line 2: bnofasttraveloutsideship: 1 sets nothing: Orvelline reads a setting "
					 "only from a line with \"=\"; the rule written there is not applied\n"
					 "       Fix: write the line as bNoFastTravelOutsideShip = 1 in "
				+ copy + "\n",
			.read = { false, false } },
		{ .name = "a setting's key alone",
			.ini = "[General]\r\nbNoFastTravelInInteriors\r\n",
			.lines = "[FAIL] Settings: line 2: bNoFastTravelInInteriors sets nothing: Orvelline reads a setting only "
					 "from a line with \"=\"; the rule written there is not applied\n"
					 "       Fix: write the line as bNoFastTravelInInteriors = true or bNoFastTravelInInteriors = "
					 "false in "
				+ copy + "\n",
			.read = { false, false } },
		{ .name = "keys in other words, order, or with a word more or less",
			.ini = "[General]\r\nbNoFastTravelOutsideOfShip = true\r\nNoFastTravelOutsideShip = true\r\n"
				   "b_No_Fast_Travel_In_Interiors = true\r\nbNoFastTravelInsideInteriors = true\r\n",
			.lines = "[FAIL] Settings: line 2: bNoFastTravelOutsideOfShip in section [General] is not read: Orvelline "
					 "reads bNoFastTravelOutsideShip, written exactly so; the rule written there is not applied\n"
					 "       Fix: write bNoFastTravelOutsideShip in place of bNoFastTravelOutsideOfShip in "
				+ copy
				+ "\n[FAIL] Settings: line 3: NoFastTravelOutsideShip in section [General] is not read: Orvelline "
				  "reads bNoFastTravelOutsideShip, written exactly so; the rule written there is not applied\n"
				  "       Fix: write bNoFastTravelOutsideShip in place of NoFastTravelOutsideShip in "
				+ copy
				+ "\n[FAIL] Settings: line 4: b_No_Fast_Travel_In_Interiors in section [General] is not read: "
				  "Orvelline reads bNoFastTravelInInteriors, written exactly so; the rule written there is not "
				  "applied\n"
				  "       Fix: write bNoFastTravelInInteriors in place of b_No_Fast_Travel_In_Interiors in "
				+ copy
				+ "\n[FAIL] Settings: line 5: bNoFastTravelInsideInteriors in section [General] is not read: "
				  "Orvelline reads bNoFastTravelInInteriors, written exactly so; the rule written there is not "
				  "applied\n"
				  "       Fix: write bNoFastTravelInInteriors in place of bNoFastTravelInsideInteriors in "
				+ copy + "\n",
			.read = { false, false } },
		{ .name = "the same key twice in one section",
			.ini = "[General]\r\nbNoFastTravelOutsideShip = true\r\nbNoFastTravelInInteriors = false\r\n"
				   "bNoFastTravelOutsideShip = false\r\n",
			.lines = "[WARN] Settings: line 2: bNoFastTravelOutsideShip = true does not count: the same key stands "
					 "again in section [General], on line 4, and Orvelline reads only the last one\n"
					 "       Fix: write bNoFastTravelOutsideShip only once in section [General] of "
				+ copy + ", with the value you mean\n",
			.read = { false, false } },
		// The document names the key as its first line spells it, and takes the last line's value.
		{ .name = "the same key twice, the last in other letter case",
			.ini = "[General]\r\nbNoFastTravelOutsideShip = false\r\nBNOFASTTRAVELOUTSIDESHIP = true\r\n",
			.lines = "[WARN] Settings: line 2: bNoFastTravelOutsideShip = false does not count: the same key stands "
					 "again in section [General], on line 3, and Orvelline reads only the last one\n"
					 "       Fix: write bNoFastTravelOutsideShip only once in section [General] of "
				+ copy + ", with the value you mean\n",
			.read = { false, true } },
		{ .name = "the same key twice, the first in other letter case",
			.ini = "[General]\r\nbnoFastTravelOutsideShip = false\r\nbNoFastTravelOutsideShip = true\r\n",
			.lines = "[FAIL] Settings: line 2: bnoFastTravelOutsideShip in section [General] is not read: Orvelline "
					 "reads bNoFastTravelOutsideShip, written exactly so; the rule written there is not applied\n"
					 "       Fix: write bNoFastTravelOutsideShip in place of bnoFastTravelOutsideShip in "
				+ copy
				+ "\n[FAIL] Settings: line 3: bNoFastTravelOutsideShip = true is not read: line 2 names the same key "
				  "first in section [General], as bnoFastTravelOutsideShip, and the key counts as written there; the "
				  "rule written there is not applied\n"
				  "       Fix: write bNoFastTravelOutsideShip only once in section [General] of "
				+ copy + ", written exactly so\n",
			.read = { false, false } },
		{ .name = "a setting in two sections",
			.ini = "[Zeta]\r\nbNoFastTravelInInteriors = false\r\n\r\n[Alpha]\r\nbNoFastTravelInInteriors = true\r\n",
			.lines = "[WARN] Settings: line 5: bNoFastTravelInInteriors = true in section [Alpha] does not count: "
					 "bNoFastTravelInInteriors stands in section [Zeta] too, on line 2, and Orvelline reads that "
					 "one, as it reads the sections in the order of their names\n"
					 "       Fix: write bNoFastTravelInInteriors in one section only of "
				+ copy + ", with the value you mean\n",
			.read = { false, false } },
		{ .name = "a setting before the first section and in one",
			.ini = "bNoFastTravelOutsideShip = true\r\n[General]\r\nbNoFastTravelOutsideShip = 0\r\n",
			.lines = "[WARN] Settings: line 1: bNoFastTravelOutsideShip = true in the lines before the first section "
					 "does not count: bNoFastTravelOutsideShip stands in section [General] too, on line 3, and "
					 "Orvelline reads that one, as it reads the sections in the order of their names\n",
			.read = { false, false } },
		// A value that does not convert leaves the other section's value standing; its report says so.
		{ .name = "a setting in two sections, the later one bad",
			.ini = "[Alpha]\r\nbNoFastTravelOutsideShip = true\r\n[Zeta]\r\nbNoFastTravelOutsideShip = on\r\n",
			.lines
			= "       Key: bNoFastTravelOutsideShip, Expected: Boolean, Value: on\n"
			  "       Fix: write true or false (or 1 or 0) as the value of bNoFastTravelOutsideShip on line 4 of "
				+ copy + "; in the game, No plays on with the value shown below\n" + applied_lines({ false, true }),
			.read = { false, true } },
		{ .name = "a line that is no setting",
			.ini = "[General]\r\nbNoFastTravelOutsideShip = true\r\nnotes: remember the ship\r\n",
			.lines = "[OK]   Settings: Data\\SFSE\\Plugins\\Orvelline.ini reads without a message\n"
					 "[INFO] Settings: line 3: notes: remember the ship is not read by Orvelline\n",
			.read = { false, true },
			.warns = false },
	};
	// One game folder serves all rows: each row writes the whole file anew, so nothing of the row
	// before is left in it.
	const auto game = installed("account_lines");
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		game.write("Data/SFSE/Plugins/Orvelline.ini", row.ini);
		const auto run = run_check(game);
		// A bad value, or a line that looks like a setting and sets nothing, fails.
		const bool fails = row.lines.find("Fix: write true or false") != std::string::npos
			|| row.lines.find("[FAIL]") != std::string::npos;
		EXPECT_EQ(run.exit_code, fails ? 1u : 0u) << run.out;
		EXPECT_NE(run.out.find(row.lines), std::string::npos) << run.out;
		const auto read = applied_in_game(game);
		// The game is held against the row here, and the check's account against the game below,
		// so that a row passes only where all three agree.
		EXPECT_EQ(read.interiors, row.read.interiors);
		EXPECT_EQ(read.outside_ship, row.read.outside_ship);
		EXPECT_NE(run.out.find(applied_lines(read)), std::string::npos) << run.out;
		if (!fails) {
			// The OK line must be absent just when a warning is expected; comparing the two as
			// truth values covers both cases in one line.
			EXPECT_EQ(run.out.find("[OK]   Settings: Data") == std::string::npos, row.warns) << run.out;
			EXPECT_EQ(last_line(run.out).starts_with(warned), row.warns) << run.out;
		}
		// Neither the check nor the game's start may touch the player's file, even where its lines
		// are wrong, so the text is compared whole with what was written.
		EXPECT_EQ(game.read("Data/SFSE/Plugins/Orvelline.ini"), row.ini);
	}
}

TEST(SettingsAccount, AFileWithNulBytesFailsAndAUtf16FileWithItsMarkReads)
{
	// Each character is followed by a zero byte, which is UTF-16 little-endian for ASCII only: "["
	// becomes 5B 00. The braces matter: std::string(c, '\0') would make c zero bytes instead of
	// these two.
	const auto utf16 = [](std::string_view ascii) {
		std::string bytes;
		for (const char c : ascii)
			bytes += std::string{ c, '\0' };
		return bytes;
	};
	const std::string text = "[General]\r\nbNoFastTravelOutsideShip = true\r\n";
	// Both rows hold the same text; the second has FF FE in front. That mark alone turns a failed
	// load into a file that is read, with bNoFastTravelOutsideShip on.
	const struct
	{
		const char* name;
		// A std::string carries its own length, so the zero bytes inside do not end it.
		std::string bytes;
		std::string lines;
		std::uint32_t exit_code;
	} rows[] = {
		{ .name = "UTF-16 without its byte-order mark",
			.bytes = utf16(text),
			.lines = "[FAIL] Settings: DKU_C: Parser#0: Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini\n"
					 "       The file holds NUL bytes, so it is probably UTF-16 without a byte-order mark: save it as "
					 "UTF-8\n"
					 "       Fix: open "
				+ copy + " in Notepad and save it again as UTF-8 (Save As, then UTF-8 under Encoding)\n"
				+ applied_lines({ false, false }),
			.exit_code = 1 },
		{ .name = "UTF-16 with its byte-order mark",
			.bytes = "\xFF\xFE" + utf16(text),
			.lines = "[OK]   Settings: Data\\SFSE\\Plugins\\Orvelline.ini reads without a message\n"
				+ applied_lines({ false, true }),
			.exit_code = 0 },
	};
	const auto game = installed("account_nul");
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		game.write("Data/SFSE/Plugins/Orvelline.ini", row.bytes);
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, row.exit_code) << run.out;
		// The account of the settings follows directly in the expected text: a file that fails to
		// load leaves both settings false.
		EXPECT_NE(run.out.find(row.lines), std::string::npos) << run.out;
	}
}

TEST(SettingsAccount, BothSettingsOffIsSaidWithTheFileThePlayerEdits)
{
	const struct
	{
		const char* name;
		fs::path check_in;  // below the game folder
		// The placeholder {root} stands for the game folder, whose path is known only once the row
		// has installed it.
		std::string copy;   // below the game folder, or as the check names it
	} rows[] = {
		{ .name = "the game folder", .check_in = "Data\\SFSE\\Plugins", .copy = copy },
		// Mod Organizer 2 keeps what the game writes in its overwrite folder.
		{ .name = "a mod of Mod Organizer 2",
			.check_in = "mo2\\mods\\Orvelline\\SFSE\\Plugins",
			.copy = "{root}\\mo2\\overwrite\\SFSE\\Plugins\\Orvelline.ini" },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto game = installed(std::string("account_off_") + std::to_string(&row - rows));
		fs::create_directories(game.root() / row.check_in);
		// Made in both rows, so the first also shows that an overwrite folder in the game folder
		// changes nothing when the check runs from the game's own plug-in folder.
		fs::create_directories(game.root() / "mo2" / "overwrite" / "SFSE" / "Plugins");
		// Moved, so that the check runs from the mod's folder and does not stay in the game's. The
		// plug-in itself is left where the game reads it.
		if (row.check_in != "Data\\SFSE\\Plugins")
			fs::rename(game.plugins() / "orvelline-check.exe", game.root() / row.check_in / "orvelline-check.exe");
		auto named = row.copy;
		if (const auto at = named.find("{root}"); at != std::string::npos)
			named.replace(at, 6, game.root().string());
		const auto run = run_check_at(game, game.root() / row.check_in / "orvelline-check.exe");
		EXPECT_EQ(run.exit_code, 0u) << run.out;
		// The [INFO] line must follow the two settings directly, so they are searched for as one
		// text.
		EXPECT_NE(
			run.out.find(applied_lines({ false, false }) + "[INFO] Settings: " + all_false()
				+ ", so Orvelline changes nothing in the game until you set one of them to true in " + named + "\n"),
			std::string::npos)
			<< run.out;
		// Said once more at the very end, the line a player sees last: ends_with lets nothing come
		// after it.
		EXPECT_TRUE(run.out.ends_with("Orvelline will load, but " + all_false(true)
			+ ": it changes nothing in the game until you set one to true in " + named + ".\n"))
			<< run.out;
	}
}

TEST(SettingsAccount, WhereThePlugInMustWriteTheCheckTriesIt)
{
	const auto game = installed("account_writable");
	// installed leaves an Orvelline.ini in the folder; it goes, so that the check has to find out
	// whether the plug-in could write one.
	fs::remove(game.ini_path());
	// Sorted, as a directory is walked in no set order and two lists of the same files could
	// otherwise differ.
	const auto listing = [](const fs::path& folder) {
		std::vector<std::string> names;
		for (const auto& entry : fs::directory_iterator(folder))
			names.push_back(entry.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	};
	// Taken with the settings file already removed, so the comparisons below also show that the
	// check does not write Orvelline.ini itself.
	const auto before = listing(game.plugins());

	// Writable: the plug-in writes the file at the next start, and the test file is gone again.
	{
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 0u) << run.out;
		EXPECT_NE(run.out.find("[OK]   Settings: Data\\SFSE\\Plugins\\Orvelline.ini is not there yet: the plug-in "
							   "writes it with the defaults at the next start\n"),
			std::string::npos)
			<< run.out;
		// Where it asks for an edit, it says how the file comes to be.
		EXPECT_NE(run.out.find("[INFO] Settings: " + all_false()
					  + ", so Orvelline changes nothing in the game until you set one of them to true in " + copy
					  + "; Orvelline.ini is not there yet: start the game once through the script extender, which "
						"writes it, or copy the Orvelline.ini of the rule you want from a folder in the archive's "
						"fomod folder into Data\\SFSE\\Plugins, or make it with these "
					  + default_file_line_count() + " lines and set one to true:\n" + default_file("       ")),
			std::string::npos)
			<< run.out;
		// With the file not there, the summary has to send the player to the [INFO] line rather
		// than to a file they cannot open.
		EXPECT_TRUE(last_line(run.out).ends_with(
			" The [INFO] line on the settings above says how to make the file, which is not there yet.\n"))
			<< run.out;
		EXPECT_EQ(run.out.find("[WARN]"), std::string::npos) << run.out;
		EXPECT_EQ(listing(game.plugins()), before);
	}
	// The plug-in folder cannot be written: the game would show its box at every start.
	{
		// Holds the folder locked until the end of this block, also if ASSERT_EQ below returns
		// early: the destructor lifts the flag. The game must start inside the block as well, or
		// it would write the file without trouble, and the write after the block needs the lock
		// gone.
		const Unwritable plugins(game.plugins());
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 1u) << run.out;
		EXPECT_NE(run.out.find("[FAIL] Settings: Data\\SFSE\\Plugins\\Orvelline.ini is not there yet, and the "
							   "plug-in cannot write it: no file can be made in Data\\SFSE\\Plugins (Permission "
							   "denied), so the game shows a \"Writing file failed!\" box at every start\n"
							   "       Fix: make the folder Data\\SFSE\\Plugins writable for your account, and the "
							   "plug-in writes "
					  + copy
					  + " at the next start: in the folder's Properties, clear Read-only under Attributes, and under "
						"Security give your account Write access; where Windows Security's Controlled folder access "
						"guards the folder, allow Starfield.exe there (Virus & threat protection, Ransomware "
						"protection)"
					  + "\n"),
			std::string::npos)
			<< run.out;
		EXPECT_NE(
			run.out.find(applied_lines({ false, false }) + "[INFO] Settings: " + all_false()
				+ ", so Orvelline changes nothing in the game until you set one of them to true in " + copy + "\n"),
			std::string::npos)
			<< run.out;
		EXPECT_TRUE(last_line(run.out).ends_with("until you set one to true in " + copy + ".\n")) << run.out;
		EXPECT_EQ(listing(game.plugins()), before);
		// Starts the game in the same locked folder to bear out the check's line: one box, with
		// the message the line quotes.
		const auto started = game.run({ "--answer", "no" });
		const auto boxes = started.lines_starting("box ");
		// Fatal, since the next line reads boxes[0].
		ASSERT_EQ(boxes.size(), 1u) << started.out;
		// The game prints a box on one line with its text escaped, so the expected message is
		// escaped the same way before the search.
		EXPECT_NE(boxes[0].find(standin::box_escape("DKU_C: Parser#0: Writing file failed!\n")), std::string::npos)
			<< boxes[0];
	}
	// From here on the settings file exists and holds a rule, so that what the check says below
	// turns on the log alone.
	game.write("Data/SFSE/Plugins/Orvelline.ini", "[General]\r\nbNoFastTravelInInteriors = true\r\n");
	const auto fix = [](const fs::path& where) {
		return "       Fix: give your account write access to " + where.string()
			+ "; where Windows Security's Controlled folder access guards Documents, allow Starfield.exe there "
			  "(Virus & threat protection, Ransomware protection)\n";
	};
	// The last game's log cannot be written: the plug-in cannot open it anew.
	{
		// The flag can be set only on a file that exists, so a game run before this must have left
		// a log. An exit code of 0 is expected: without a log the plug-in still plays on.
		const Unwritable log(e2e::log_path());
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 0u) << run.out;
		EXPECT_NE(run.out.find("[WARN] Log: " + e2e::log_path().string()
					  + " cannot be written (Permission denied): Orvelline plays on, but leaves no log\n"
					  + fix(e2e::log_path())),
			std::string::npos)
			<< run.out;
	}
	// The log folder cannot be written: the plug-in plays on and leaves no log.
	{
		const auto logs = e2e::log_path().parent_path();
		// Removed before the lock, for two reasons: no file can be deleted from an immutable
		// folder, and one already in it could still be written, so that the check would have
		// nothing to report.
		fs::remove(e2e::log_path());
		const Unwritable log_folder(logs);
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 0u) << run.out;
		EXPECT_NE(run.out.find("[WARN] Log: no file can be made in " + logs.string()
					  + " (Permission denied): Orvelline plays on, but leaves no Orvelline.log in " + logs.string()
					  + "\n" + fix(logs)),
			std::string::npos)
			<< run.out;
		EXPECT_TRUE(last_line(run.out).starts_with(warned)) << run.out;
		EXPECT_FALSE(fs::exists(e2e::log_path()));
	}
}

// A copy that the game never reads: in the Documents Data folder, where some guides send players,
// or with Mod Organizer 2, a mod's copy that the overwrite folder's hides, or the mod's copy that an
// update by Replace deletes. A rule that only such a copy holds does nothing.
TEST(SettingsAccount, ACopyTheGameNeverReadsFailsWhereItHoldsARuleTheReadOneLacks)
{
	const std::string rule = "[General]\r\nbNoFastTravelOutsideShip = true\r\n";
	const std::string off = "[General]\r\nbNoFastTravelOutsideShip = false\r\n";
	// This folder lies outside the test's own game folder and is shared by the rows, so each row
	// clears it before it starts and after its check has run.
	const auto documents_data = e2e::game_documents_folder() / "Data";
	const auto documents_ini = (documents_data / "SFSE" / "Plugins" / "Orvelline.ini").string();
	// A mark, not a file's text. An empty game field already means that the file stays as the
	// first start wrote it, so having no file needs a value of its own.
	const std::string none = "none";
	const struct
	{
		const char* name;
		std::string documents = {};  // the copies' texts: empty for none
		std::string game = {};       // the game folder's: empty for the first start's, none for none
		std::string mod = {};        // with Mod Organizer 2, the check then run from the mod's folder
		std::string overwrite = {};
		std::string lines;  // {root} for the test's folder, {mod} and {overwrite} for the two copies
		std::uint32_t exit_code;
	} rows[] = {
		{ .name = "a rule in the Documents copy, both settings off in the game's",
			.documents = rule,
			.lines = "[FAIL] Settings: " + documents_ini
				+ " is never read, and it holds bNoFastTravelOutsideShip = true, which the copy the game reads, " + copy
				+ ", does not: the rule written there is not applied\n"
				  "       Fix: make your edits in "
				+ copy + ", then delete the copy in Documents\n",
			.exit_code = 1 },
		{ .name = "a rule in the Documents copy, none in the game folder",
			.documents = rule,
			.game = none,
			.lines = "[FAIL] Settings: " + documents_ini
				+ " is never read, and it holds bNoFastTravelOutsideShip = true, which the copy the game reads, " + copy
				+ ", does not: the rule written there is not applied\n"
				  "       Fix: move it into Data\\SFSE\\Plugins in the game folder, where the plug-in reads it\n",
			.exit_code = 1 },
		{ .name = "the same rule in the Documents copy and the game's",
			.documents = rule,
			.game = rule,
			.lines = "[WARN] Settings: " + documents_ini
				+ " is never read\n"
				  "       Fix: make your edits in "
				+ copy + ", then delete the copy in Documents\n",
			.exit_code = 0 },
		{ .name = "a rule in the mod's copy that the overwrite copy hides",
			.mod = rule,
			.overwrite = off,
			.lines = "[FAIL] Settings: {mod} is not read: Mod Organizer 2's overwrite folder holds {overwrite}, which "
					 "wins over every mod, and the game reads that one, which lacks the mod's "
					 "bNoFastTravelOutsideShip = true: the rule written there is not applied\n"
					 "       Fix: make your edits in {overwrite}; or, to have the mod's copy read, delete the one in "
					 "the overwrite folder\n",
			.exit_code = 1 },
		{ .name = "the same rule in the mod's copy and the overwrite copy",
			.mod = rule,
			.overwrite = rule,
			.lines = "[WARN] Settings: {mod} is not read: Mod Organizer 2's overwrite folder holds {overwrite}, which "
					 "wins over every mod, and the game reads that one\n"
					 "       Fix: make your edits in {overwrite}; or, to have the mod's copy read, delete the one in "
					 "the overwrite folder\n",
			.exit_code = 0 },
		// The rule choice of the installer puts it there, and so does a player tidying up overwrite.
		{ .name = "the settings in the mod's own folder alone",
			.mod = rule,
			.lines = "[WARN] Settings: {mod} lies in the mod's own folder, and the game reads it there: updating the "
					 "mod in Mod Organizer 2 with Replace deletes it, and your settings with it\n"
					 "       Fix: keep it in one of two ways: update the mod with Merge, which keeps the files that "
					 "the new archive does not bring, choosing \"Set in Orvelline.ini\" in its installer; or move "
					 "{mod} into {root}\\mo2\\overwrite\\SFSE\\Plugins, in Mod Organizer 2's overwrite folder, which "
					 "no update of a mod touches and which wins over every mod\n",
			.exit_code = 0 },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto game = installed(std::string("account_unread_copy_") + std::to_string(&row - rows));
		// Either copy makes it a Mod Organizer 2 row. Only these rows run the check from the mod's
		// folder; the others run it from the game's plug-in folder.
		const bool mo2 = !row.mod.empty() || !row.overwrite.empty();
		const auto mod = game.root() / "mo2" / "mods" / "Orvelline" / "SFSE" / "Plugins";
		const auto overwrite = game.root() / "mo2" / "overwrite" / "SFSE" / "Plugins";
		// Both folders are made in each row, so the Documents rows also run beside empty Mod
		// Organizer 2 folders.
		fs::create_directories(mod);
		fs::create_directories(overwrite);
		fs::remove_all(documents_data);
		if (!row.documents.empty()) {
			fs::create_directories(documents_data / "SFSE" / "Plugins");
			game.write(documents_ini, row.documents);
		}
		if (row.game == none)
			fs::remove(game.ini_path());
		else if (!row.game.empty())
			game.write(game.ini_path(), row.game);
		if (!row.mod.empty())
			game.write(mod / "Orvelline.ini", row.mod);
		if (!row.overwrite.empty())
			game.write(overwrite / "Orvelline.ini", row.overwrite);
		const auto check = mo2 ? mod / "orvelline-check.exe" : game.plugins() / "orvelline-check.exe";
		if (mo2)
			fs::rename(game.plugins() / "orvelline-check.exe", check);
		const auto run = run_check_at(game, check);
		// Cleared as soon as the check has run, as a copy left here would show up in whatever
		// check runs next.
		fs::remove_all(documents_data);
		auto lines = row.lines;
		// Each mark is replaced wherever it stands: {overwrite} comes twice in the first two Mod
		// Organizer 2 rows. The search starts over from the front each time, which ends only
		// because no path put in contains its own mark.
		for (const auto& [mark, path] :
			{ std::pair<std::string, std::string>{ "{mod}", (mod / "Orvelline.ini").string() },
				{ "{overwrite}", (overwrite / "Orvelline.ini").string() }, { "{root}", game.root().string() } })
			for (auto at = lines.find(mark); at != std::string::npos; at = lines.find(mark))
				lines.replace(at, mark.size(), path);
		EXPECT_EQ(run.exit_code, row.exit_code) << run.out;
		EXPECT_NE(run.out.find(lines), std::string::npos) << run.out;
		// Every row with exit code 0 expects a [WARN] line, so its summary must send the player to
		// the warnings.
		if (row.exit_code == 0) {
			EXPECT_TRUE(last_line(run.out).starts_with(warned)) << run.out;
		}
	}
}

// Notepad with extensions hidden saves Orvelline.ini.txt, which Explorer then shows as
// Orvelline.ini; after one start the plug-in's own file stands beside it, and the player goes on
// editing the one it never reads.
TEST(SettingsAccount, AFileWhoseNameMissesTheSettingsFileIsNamedWithHowToRenameIt)
{
	const std::string rule = "[General]\r\nbNoFastTravelOutsideShip = true\r\n";
	// Shared by the rows where an extension may be hidden. Each adds the name that File Explorer
	// would show, the file's name without its last extension: Orvelline.ini.txt shows as
	// Orvelline.ini, Orvelline.txt as Orvelline.
	const std::string explorer = "File Explorer hides file name extensions unless told otherwise, so it may show the "
								 "file as ";
	const std::string extensions = ": to see whole names, tick File name extensions under View (in Windows 11: View, "
								   "then Show)\n";
	const struct
	{
		const char* name;
		std::string file;   // in the plug-in folder, holding the rule
		bool keep_ini;      // the Orvelline.ini the first start wrote stays beside it
		// An empty text means that the check must not fail over this file name.
		std::string lines;  // {folder} for the folder of a Mod Organizer 2 row
		// With Mod Organizer 2, the check run from the mod's folder: the folder of the file below
		// the test's folder.
		fs::path mo2 = {};
	} rows[] = {
		{ .name = "Orvelline.ini.txt alone",
			.file = "Orvelline.ini.txt",
			.keep_ini = false,
			.lines = "[FAIL] Settings: Data\\SFSE\\Plugins\\Orvelline.ini.txt is not read: the plug-in reads only a "
					 "file named exactly Orvelline.ini\n"
					 "       Fix: rename Orvelline.ini.txt to Orvelline.ini; "
				+ explorer + "Orvelline.ini" + extensions },
		{ .name = "Orvelline.ini.txt beside Orvelline.ini",
			.file = "Orvelline.ini.txt",
			.keep_ini = true,
			.lines = "[FAIL] Settings: Data\\SFSE\\Plugins\\Orvelline.ini.txt is not read: the plug-in reads only a "
					 "file named exactly Orvelline.ini, and reads the Orvelline.ini beside it\n"
					 "       Fix: copy the lines you want from Orvelline.ini.txt into the Orvelline.ini beside it, "
					 "then delete Orvelline.ini.txt; "
				+ explorer + "Orvelline.ini" + extensions },
		{ .name = "Orvelline.txt",
			.file = "Orvelline.txt",
			.keep_ini = false,
			.lines = "[FAIL] Settings: Data\\SFSE\\Plugins\\Orvelline.txt is not read: the plug-in reads only a file "
					 "named exactly Orvelline.ini\n"
					 "       Fix: rename Orvelline.txt to Orvelline.ini; "
				+ explorer + "Orvelline" + extensions },
		{ .name = "Orvelline.ini.ini beside Orvelline.ini",
			.file = "Orvelline.ini.ini",
			.keep_ini = true,
			.lines = "[FAIL] Settings: Data\\SFSE\\Plugins\\Orvelline.ini.ini is not read: the plug-in reads only a "
					 "file named exactly Orvelline.ini, and reads the Orvelline.ini beside it\n"
					 "       Fix: copy the lines you want from Orvelline.ini.ini into the Orvelline.ini beside it, "
					 "then delete Orvelline.ini.ini; "
				+ explorer + "Orvelline.ini" + extensions },
		// Only the Unix side makes two names that differ in case alone, as a folder that tells case
		// apart holds them.
		{ .name = "orvelline.ini beside Orvelline.ini in a folder that tells case apart",
			.file = "orvelline.ini",
			.keep_ini = true,
			.lines = "[FAIL] Settings: Data\\SFSE\\Plugins\\orvelline.ini is not read: the plug-in reads only "
					 "Orvelline.ini, written so, and this folder tells letter case apart (as folders under Wine and "
					 "Proton can), so it reads the Orvelline.ini beside it\n"
					 "       Fix: copy the lines you want from orvelline.ini into the Orvelline.ini beside it, then "
					 "delete orvelline.ini\n" },
		// What the game writes lands in the overwrite folder, where the player edits it.
		{ .name = "Orvelline.ini.txt in Mod Organizer 2's overwrite folder",
			.file = "Orvelline.ini.txt",
			.keep_ini = true,
			.lines = "[FAIL] Settings: {folder}\\Orvelline.ini.txt is not read: the plug-in reads only a file named "
					 "exactly Orvelline.ini\n"
					 "       Fix: rename Orvelline.ini.txt to Orvelline.ini; "
				+ explorer + "Orvelline.ini" + extensions,
			.mo2 = "mo2\\overwrite\\SFSE\\Plugins" },
		// Where case does not count, the other spelling is the file the plug-in reads.
		{ .name = "orvelline.ini alone", .file = "orvelline.ini", .keep_ini = false, .lines = "" },
		{ .name = "the archive's own text files", .file = "Orvelline-readme.txt", .keep_ini = true, .lines = "" },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto game = installed(std::string("account_misnamed_") + std::to_string(&row - rows));
		// installed leaves the first start's file, so a row that wants the misnamed file alone has
		// to take it away. In the overwrite row it stays, but in another folder, and the expected
		// line therefore says nothing of an Orvelline.ini beside the misnamed one.
		if (!row.keep_ini)
			fs::remove(game.ini_path());
		const auto folder = row.mo2.empty() ? game.plugins() : game.root() / row.mo2;
		const auto mod = game.root() / "mo2" / "mods" / "Orvelline" / "SFSE" / "Plugins";
		if (!row.mo2.empty()) {
			fs::create_directories(folder);
			fs::create_directories(mod);
			// The check moves to the mod's folder, so that the misnamed file lies neither in the
			// folder the check runs from nor in the game's plug-in folder.
			fs::rename(game.plugins() / "orvelline-check.exe", mod / "orvelline-check.exe");
		}
		// Written under a neutral name and then renamed on the Unix side. Opening orvelline.ini
		// through Windows calls would find the Orvelline.ini already there and write into that, as
		// they do not tell case apart.
		game.write(folder / "written.tmp", rule);
		// The folder's path is translated and the file name put on by hand, so the name keeps its
		// spelling; translating the whole path could give the name of the existing file. The
		// single quotes keep spaces in a path from splitting it.
		run_unix_and_wait(
			"mv '" + unix_path(folder / "written.tmp") + "' '" + unix_path(folder) + "/" + row.file + "'");
		const auto run = run_check_at(
			game, row.mo2.empty() ? game.plugins() / "orvelline-check.exe" : mod / "orvelline-check.exe");
		auto lines = row.lines;
		// {folder} has eight characters. It stands in the overwrite row alone, where the file is
		// named by its whole path and not from Data on.
		if (const auto at = lines.find("{folder}"); at != std::string::npos)
			lines.replace(at, 8, folder.string());
		// The exit code follows from whether the row has a text: a misnamed file with a rule in it
		// fails, the two names at the end of the table do not.
		EXPECT_EQ(run.exit_code, lines.empty() ? 0u : 1u) << run.out;
		if (lines.empty()) {
			// Only failures are ruled out here; with an empty text the search below would match
			// any output and prove nothing.
			EXPECT_EQ(run.out.find("[FAIL]"), std::string::npos) << run.out;
		} else {
			EXPECT_NE(run.out.find(lines), std::string::npos) << run.out;
		}
	}
}
