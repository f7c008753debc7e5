// The installation check run as a player runs it: from a game folder that the stand-in game
// has set up, against a good installation and against each broken one, and from folders that
// are not a game folder.

#include "check_fixture.h"
#include "installed_game.h"
#include "game_run.h"
#include "plugin/game.h"
#include "win/handles.h"
#include "writer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace
{
	using namespace check_fixture;
	using namespace check_test;

	using Change = std::function<void(const e2e::GameFolder&)>;

	// The three ways a run can end. Passing and warning share exit code 0 and differ only in the
	// closing line; failing gives 1.
	enum class Verdict
	{
		passes,
		warns,
		fails
	};

	// The check on an installed game that the change has altered: its lines, exit code and last
	// line.
	void expect_check(const std::string& folder, const Change& change, const std::string& lines, Verdict verdict)
	{
		// The installation is complete before the change is made, so what the check then reports
		// comes from that change alone.
		const auto game = installed(folder);
		change(game);
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, verdict == Verdict::fails ? 1u : 0u) << run.out;
		EXPECT_NE(run.out.find(lines), std::string::npos) << run.out;
		// The verdict opens the last line; what was left unchecked may follow it.
		const char* verdict_text = verdict == Verdict::passes ? "Orvelline will load and act as configured."
			: verdict == Verdict::warns ? "Orvelline will load, but see the lines marked [WARN] for what to put right."
										: "Orvelline will not work as configured: see the lines marked [FAIL].";
		// Cuts out the last line. The search starts before the final line end, so that one is not
		// found: in "a\nbc\n" it starts at index 3, finds the line end at 1 and leaves "bc\n".
		// With no earlier line end, npos + 1 is 0 and the whole output is taken.
		const auto last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
		EXPECT_TRUE(last.starts_with(verdict_text)) << run.out;
	}

	// What the check says of the Microsoft Store game.
	const std::string store_warning
		= "[WARN] Script extender: the script extender's own sfse_loader.exe does not start the Microsoft Store "
		  "game: it stops with \"The Windows Store (gamepass) version of Starfield is not supported.\", and there is "
		  "no build of it for that game\n"
		  "       Fix: none from Orvelline: it loads only where a script extender starts the game and loads it; the "
		  "script extender and Orvelline work on the Steam game\n";

	// What the last line says while every setting is false, as the first start leaves them. Worked
	// out when a test runs, from the settings list, which another file's start-up fills.
	std::string all_false_last()
	{
		// The phrase starts a sentence here, so its first letter becomes a capital: "both its"
		// turns into "Both its". The cast to unsigned char is there because toupper is undefined
		// for negative values.
		auto said = all_false(true);
		said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
		return " " + said
			+ ": it changes nothing in the game until you set one to true in Data\\SFSE\\Plugins\\Orvelline.ini in the "
			  "game folder.";
	}
	std::string loads_doing_nothing()
	{
		// The whole closing line of a good installation that still has its default settings, with
		// its line end, so that tests can compare it with the end of the output. It is a function
		// for the same reason as all_false_last.
		return "Orvelline will load, but " + all_false(true)
			+ ": it changes nothing in the game until you set one to true in Data\\SFSE\\Plugins\\Orvelline.ini in "
			  "the game folder.\n";
	}

	// The lines between the game's and the address library's on a good Steam installation whose
	// game version the check cannot tell, or the script extender does not load Orvelline on.
	const std::string steam_installation = "[OK]   Platform: Steam (steam_api64.dll beside the game)\n"
										   "[OK]   Script extender: sfse_loader.exe\n"
										   "[OK]   Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll\n";

	// Those lines on a game version that Orvelline runs on, with the runtime for it.
	std::string steam_installed(const std::string& version)
	{
		auto runtime = "sfse_" + std::regex_replace(version, std::regex("\\."), "_");
		runtime.erase(runtime.rfind('_'));
		return "[OK]   Platform: Steam (steam_api64.dll beside the game)\n"
			   "[OK]   Script extender: sfse_loader.exe\n"
			   "[OK]   Script extender: "
			+ runtime + ".dll, the runtime for game version " + version
			+ "\n"
			  "[OK]   Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll\n";
	}

	// The fix for a missing address library, or one of another format, for a version on Steam.
	std::string install_library_for(const std::string& version)
	{
		return "       Fix: install Address Library for SFSE Plugins, from "
			   "https://www.nexusmods.com/starfield/mods/3256, "
			   "in its file for "
			+ version + " (Steam), into Data\\SFSE\\Plugins\n";
	}
	// The fix for the version that installed() sets up; cases that change the version call the
	// function with their own.
	const std::string install_library = install_library_for(target_text);

	// Both call sites as the check finds them in the stand-in game's code.
	const std::string sites_good = "[OK]   " + site_name(1) + ": a call into the game's code\n[OK]   " + site_name(2)
		+ ": a call into the game's code\n";

	std::string expected_good(const std::string& settings_lines)
	{
		// The lines come in the order the check prints them, so the joined text also proves that
		// nothing stands between them. With an empty argument it ends after the call sites and can
		// be looked for inside a longer output.
		return "[OK]   Game: Starfield.exe " + target_text + "\n" + steam_installed(target_text)
			+ "[OK]   Address library: " + addrlib
			+ ", 1004 addresses\n"
			  "[OK]   Address library: holds every address Orvelline needs\n"
			+ sites_good + settings_lines;
	}
}

// The one test that compares the complete output of a good installation: a line added, dropped or
// reworded anywhere in the check shows up here, even where the other tests look only for their own
// part.
TEST(InstallationCheck, GoodInstallationPassesAndShowsWhatEachSettingDoes)
{
	const auto game = installed("check_good");
	const auto run = run_check(game);
	EXPECT_EQ(run.exit_code, 0u);
	EXPECT_EQ(run.out,
		expected_good("[OK]   Settings: Data\\SFSE\\Plugins\\Orvelline.ini reads without a message\n" + setting_lines()
			+ "[INFO] Settings: " + all_false()
			+ ", so Orvelline changes nothing in the game until you set one of them to true in "
			  "Data\\SFSE\\Plugins\\Orvelline.ini in the game folder\n"
			+ loads_doing_nothing()));

	// The value is in capitals and the other key is left out, so this also shows that TRUE is read
	// as true and that a partial file is accepted.
	game.write("Data/SFSE/Plugins/Orvelline.ini", "[General]\r\nbNoFastTravelOutsideShip = TRUE\r\n");
	const auto edited = run_check(game);
	EXPECT_EQ(edited.exit_code, 0u);
	EXPECT_NE(
		edited.out.find(
			"[OK]   Setting: bNoFastTravelOutsideShip = true: fast travel is refused unless you are aboard a ship\n"),
		std::string::npos)
		<< edited.out;
	// The check only reads the settings: the file must still have the same bytes, with its
	// capitals and without the key that was left out.
	EXPECT_EQ(game.read("Data/SFSE/Plugins/Orvelline.ini"), "[General]\r\nbNoFastTravelOutsideShip = TRUE\r\n");
}

// A settings file that is not there is no fault, as the plug-in writes one at its next start. The
// check must say so, exit with 0 and leave the writing to the plug-in.
TEST(InstallationCheck, WritesNothingWhenTheSettingsFileIsMissing)
{
	const auto game = installed("check_no_ini");
	std::filesystem::remove(game.ini_path());
	const auto run = run_check(game);
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	EXPECT_NE(
		run.out.find("[OK]   Settings: Data\\SFSE\\Plugins\\Orvelline.ini is not there yet: the plug-in writes it with "
					 "the defaults at the next start\n"),
		std::string::npos)
		<< run.out;
	EXPECT_FALSE(std::filesystem::exists(game.ini_path()));
}

// One row for each way an installation can be broken. Each starts from a fresh good installation,
// breaks one thing and expects the [FAIL] line or its Fix, exit code 1 and the failing closing
// line.
TEST(InstallationCheck, EachBrokenInstallationFailsWithItsLineAndFix)
{
	namespace al = standin::addrlib;
	struct Case
	{
		// The name only labels a failure. The folder's name comes from the row's index, so rows
		// can be renamed freely.
		const char* name;
		Change breakage;
		std::string line;
	};
	// Writes a new address library over the good one: filler entries and the IDs the plug-in
	// needs, with the given damage. With drop_id the first needed ID is left out, so the file is
	// sound but one lookup fails.
	const auto library_without = [](const e2e::GameFolder& game, al::Damage damage, bool drop_id) {
		al::Library library;
		library.entries = al::filler_entries(100);
		for (const auto id : plugin::game_ids)
			if (!drop_id || id != plugin::game_ids[0])
				library.entries.push_back({ id, 0x1000 });
		// The plug-in's IDs were appended after the filler, so the list is sorted by ID before it
		// is written; the fault asked for is then the only one in the file.
		std::sort(library.entries.begin(), library.entries.end(), [](auto& a, auto& b) { return a.id < b.id; });
		library.damage = damage;
		al::write_file(game.root() / addrlib, al::library_bytes(library));
	};
	// A file held open without sharing, while the check runs.
	win::unique_file held;
	// The lambdas that capture by reference use held and library_without from this scope, so both
	// must be declared before the table and outlive its last use.
	const Case cases[] = {
		{ "no address library", [](const e2e::GameFolder& g) { std::filesystem::remove(g.root() / addrlib); },
			"[FAIL] Address library: " + addrlib + " is missing\n" + install_library },
		{ "address library of another version",
			[&](const e2e::GameFolder& g) { library_without(g, al::Damage::version_mismatch, false); },
			"[FAIL] Address library: " + addrlib + " is for game version "
				+ e2e::game_versions::text(e2e::game_versions::next_build)
				+ "\n       Fix: replace it with the address library for " + target_text + " (Steam)\n" },
		{ "an ID missing", [&](const e2e::GameFolder& g) { library_without(g, al::Damage::none, true); },
			"[FAIL] Address library: Failed to find the id within the address library: "
				+ std::to_string(plugin::game_ids[0])
				+ "\n       Compiled IDDatabase version: 2\n"
				  "       This means this script extender plugin is incompatible with the address library for this "
				  "version of "
				  "the game, and thus does not support it.\n"
				  "       Fix: update the address library; if it is current, this game version is not supported "
				  "yet\n" },
		{ "no loader", [](const e2e::GameFolder& g) { std::filesystem::remove(g.root() / "sfse_loader.exe"); },
			"[FAIL] Script extender: no sfse_loader.exe in the game folder\n"
			"       Fix: install SFSE "
				+ sfse_release() + ", the build for game version " + three_parts()
				+ ", from https://sfse.silverlock.org or https://www.nexusmods.com/starfield/mods/106, into the game "
				  "folder: its sfse_loader.exe and "
				+ runtime() + " go beside Starfield.exe; then start the game through sfse_loader.exe\n" },
		{ "a bad INI value",
			[](const e2e::GameFolder& g) {
				g.write("Data/SFSE/Plugins/Orvelline.ini", "[General]\r\nbNoFastTravelInInteriors = yes\r\n");
			},
			"[FAIL] Settings: DKU_C: Parser#0: Invalid bool input\n"
			"       Value type mismatch!\n"
			"       File: Data\\SFSE\\Plugins\\Orvelline.ini\n"
			"       Key: bNoFastTravelInInteriors, Expected: Boolean, Value: yes\n"
			"       Fix: write true or false (or 1 or 0) as the value of bNoFastTravelInInteriors on line 2 of "
			"Data\\SFSE\\Plugins\\Orvelline.ini in the game folder; in the game, No plays on with the value shown "
			"below\n" },
		{ "a folder named Orvelline.ini",
			[](const e2e::GameFolder& g) {
				// The first start already wrote a file of this name; it has to go before a folder
				// can take its place.
				std::filesystem::remove(g.ini_path());
				std::filesystem::create_directory(g.ini_path());
			},
			"       Fix: remove the folder that stands where the settings file belongs, "
			"Data\\SFSE\\Plugins\\Orvelline.ini in the game folder; the plug-in then writes a fresh one with the "
			"defaults at the next start\n" },
		{ "a UTF-16 file broken after its byte-order mark",
			[](const e2e::GameFolder& g) {
				// The length is given because the text holds zero bytes, at which a plain literal
				// would end. After the little-endian mark FF FE comes D800, the first half of a
				// surrogate pair, and then 0061, an ordinary letter, where the second half should
				// be.
				g.write("Data/SFSE/Plugins/Orvelline.ini", std::string("\xFF\xFE\x00\xD8\x61\x00", 6));
			},
			"[FAIL] Settings: DKU_C: Parser#0: Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini\n"
			"       The file is not valid UTF-16 after its byte-order mark\n"
			"       Fix: save Data\\SFSE\\Plugins\\Orvelline.ini in the game folder again as plain text (UTF-8 or "
			"ANSI), or remove it; the plug-in then writes a fresh one with the defaults at the next start\n" },
		{ "a settings file another program holds",
			[&](const e2e::GameFolder& g) {
				// A share mode of 0 makes every other attempt to open the file fail while this
				// handle is open, which is how the check meets a file it may not read.
				held = win::unique_file(::CreateFileW(
					g.ini_path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
				// Without the handle the file would be readable and the row would test nothing.
				// The assertion leaves only this lambda, and expect_check goes on to run the
				// check.
				ASSERT_TRUE(held);
			},
			"       Fix: give your account read access to Data\\SFSE\\Plugins\\Orvelline.ini in the game folder "
			"and close programs that hold it open, or remove it; the plug-in then writes a fresh one with the "
			"defaults at the next start\n" },
		{ "the plug-in removed",
			[](const e2e::GameFolder& g) { std::filesystem::remove(g.plugins() / "Orvelline.dll"); },
			"[FAIL] Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll is missing\n"
			"       Fix: unpack the Orvelline archive into the game folder again, or with a mod manager enable the "
			"mod\n" },
		{ "no plug-ins folder", [](const e2e::GameFolder& g) { std::filesystem::remove_all(g.plugins()); },
			"[FAIL] Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll is missing: there is no Data\\SFSE\\Plugins "
			"folder\n"
			"       Fix: unpack the Orvelline archive into the game folder, the one that holds Starfield.exe, so "
			"that its Data folder joins the game's\n" },
	};
	// The rows share nothing but held: each gets a game folder of its own, named by its index.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		expect_check(std::string("check_broken_") + std::to_string(&c - cases), c.breakage, c.line, Verdict::fails);
		// The handle has to stay open until the check has run and be closed before the next row.
		// For rows that opened nothing this does nothing.
		held.reset();
	}
}

// An ID with two offsets leaves open which address is meant, so the check must call the library
// damaged and skip the call sites, which depend on it, yet still go on to the settings.
TEST(InstallationCheck, ALibraryThatHoldsAnIdTwiceFails)
{
	namespace al = standin::addrlib;
	// Both orders are tried because equal IDs are neighbours only in a sorted file; a search that
	// compares neighbours alone would pass the first round and miss the second.
	for (const bool shuffled : { false, true }) {
		SCOPED_TRACE(shuffled ? "out of order" : "in order");
		const auto game = installed("check_twice");
		al::Library library;
		library.entries = al::filler_entries(100);
		for (const auto id : plugin::game_ids) {
			// The two entries differ in their offset, so they contradict each other and are not
			// mere repeats.
			library.entries.push_back({ id, 0x1000 });
			library.entries.push_back({ id, 0x2000 });
		}
		std::sort(library.entries.begin(), library.entries.end(), [](auto& a, auto& b) { return a.id < b.id; });
		library.shuffled = shuffled;
		al::write_file(game.root() / addrlib, al::library_bytes(library));
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 1u) << run.out;
		// The path goes into a pattern, where dots and backslashes have a meaning of their own.
		// Each gets a backslash before it ($& stands for the match), so "a\b.bin" becomes
		// "a\\b\.bin".
		const auto library_pattern = std::regex_replace(addrlib, std::regex(R"([.\\])"), R"(\$&)");
		// A pattern is needed here, not a plain search, because the message gives the library's
		// full path and its front part depends on where the test's folder lies. The rest is
		// spelled out up to the settings line, to prove what follows the failure.
		EXPECT_TRUE(std::regex_search(run.out,
			std::regex(R"(\[FAIL\] Address library: )" + library_pattern
				+ R"(: Address library file is )"
				  R"(damaged: it holds the id 153381 more than )"
				  R"(once: \n       [^\n]*\\)"
				+ library_pattern
				+ R"(\n       Please install )"
				  R"(the address library again\.\n       Fix: download the address library again\n\[INFO\] Call )"
				  R"(sites: not checked: the plug-in finds them through the address library, which the lines above )"
				  R"(find unusable\n\[OK\]   Settings)")))
			<< run.out;
	}
}

// The call sites and the library's format: what the check tells of a game version whose code
// differs from the one Orvelline is built for.

TEST(InstallationCheck, OnEachGameVersionSaysWhetherTheScriptExtenderLoadsThePlugIn)
{
	// One game version and what the check must print for it. Unless a row sets passes, exit code 1
	// is expected.
	struct Case
	{
		std::string version;
		bool move_site = false;  // the first call site's function lies 16 bytes further on
		std::string lines;
		bool passes = false;
	};
	// Every line from the game's to the last: the one fault is told once, on the game line, and
	// nothing is said of settings that change nothing there.
	const auto refused = [](const std::string& version) {
		// The whole output for a version the script extender refuses. Platform, loader and plug-in
		// are still reported as good, while the library and the call sites are left unchecked, as
		// no result of theirs could matter there.
		return "[FAIL] Game: Starfield.exe " + version
			+ ": the script extender does not load Orvelline on this game version and lists it as incompatible in "
			  "sfse.txt, so nothing of Orvelline runs and its settings change nothing; Orvelline runs on game "
			  "versions 1.8.86.0 to 1.13.61.0 only\n"
			  "       Fix: there is none on this game version: no setting, file or other build makes Orvelline run "
			  "on it; you may remove Orvelline's files from Data\\SFSE\\Plugins ("
			+ fmt::format("{}", fmt::join(orvelline::names::installed_files, ", ")) + "), which do nothing here\n"
			+ steam_installation + "[INFO] Address library: not checked: on game version " + version
			+ " nothing of Orvelline runs\n"
			  "[INFO] Call sites: not checked: on game version "
			+ version
			+ " nothing of Orvelline runs\n"
			  "Orvelline will not work as configured: see the lines marked [FAIL]. Left unchecked (the lines "
			  "marked [INFO] say why): Address library, Call sites.\n";
	};
	const auto runs = [](const std::string& version) {
		return "[OK]   Game: Starfield.exe " + version + "; Orvelline is built for " + target_text
			+ ", so its call sites below decide\n" + steam_installed(version)
			+ "[OK]   Address library: Data\\SFSE\\Plugins\\versionlib-"
			+ std::regex_replace(version, std::regex("\\."), "-")
			+ ".bin, 1004 addresses\n"
			  "[OK]   Address library: holds every address Orvelline needs\n";
	};
	// Versions the script extender loads Orvelline on besides the one it is built for.
	const auto others = other_loading();
	// The names fit when the table has a release on each side of the target. When the target
	// stands at one end, other_loading gives two versions from the same side, and the rows hold
	// for those as well.
	const auto before = e2e::game_versions::text(others[0]), after = e2e::game_versions::text(others[1]);
	// The rows go from a version below the loading range, through the range, to versions above it.
	// One version inside appears twice, with and without the moved site, so that only the site's
	// bytes explain the different result.
	const Case cases[] = {
		{ .version = "1.8.83.0", .lines = refused("1.8.83.0") },
		{ .version = before, .lines = runs(before) + sites_good, .passes = true },
		{ .version = target_text, .lines = expected_good(""), .passes = true },
		{ .version = after, .lines = runs(after) + sites_good, .passes = true },
		{ .version = after, .move_site = true, .lines = runs(after) + "[FAIL] " + site_name(1) + ": at 0x" },
		{ .version = "1.14.74.0", .lines = refused("1.14.74.0") },
		{ .version = "1.15.222.0", .lines = refused("1.15.222.0") },
		{ .version = "1.16.244.0", .lines = refused("1.16.244.0") },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.version);
		const auto game = installed(std::string("check_version_") + std::to_string(&c - cases));
		// This has to come before the version is changed: set_game_version takes over the library
		// stored under the target's name, and the moved site goes with it into the renamed file.
		if (c.move_site) {
			const auto moved = game.run({ "--addrlib", "good", "--move-site", "1:-16" });
			ASSERT_EQ(moved.exit_code, 0u) << moved.out;
		}
		if (c.version != target_text)
			set_game_version(game, c.version);
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, c.passes ? 0u : 1u) << run.out;
		EXPECT_NE(run.out.find(c.lines), std::string::npos) << run.out;
		// The refused text reaches to the closing line, so it must also end the output: a line
		// about settings after it would be wrong. The other rows give only a part of the output.
		if (c.lines.starts_with("[FAIL] Game")) {
			EXPECT_TRUE(run.out.ends_with(c.lines)) << run.out;
		}
	}
}

// The check works on the file and the plug-in in memory. This test holds the two together: the
// address in the check's line must be the one the plug-in logged for the same site.
TEST(InstallationCheck, ASiteWhoseFileHoldsNoCallFailsWithTheAddressThePluginNames)
{
	const auto game = installed("check_site");
	// The library of a game version whose first function lies 16 bytes further on: the site's
	// offset then falls among the function's padding.
	const auto moved = game.run({ "--addrlib", "good", "--move-site", "1:-16", "--send", "0" });
	// The game itself must run on and exit normally although one site could not be patched.
	ASSERT_EQ(moved.exit_code, 0u) << moved.out;
	std::smatch logged;
	const auto log = e2e::read_file(e2e::log_path());
	// The group in brackets catches the address, which is used below as logged[1]. Without a match
	// there is nothing to compare, so the test stops and shows the log.
	ASSERT_TRUE(std::regex_search(log, logged, std::regex(R"(failed to patch the call at (0x[0-9A-F]+): )"))) << log;

	const auto run = run_check(game);
	EXPECT_EQ(run.exit_code, 1u) << run.out;
	// Site 1 is refused with the five bytes found there, 90 being the x86 no-operation that fills
	// the gap between functions. Site 2 follows as good, so one bad site must not spoil the result
	// of the other.
	EXPECT_NE(run.out.find("[FAIL] " + site_name(1) + ": at " + logged[1].str()
				  + ": 90 90 90 90 90, which is no call; this game version's code differs here, so the plug-in "
					"leaves it as it is: the fast-travel check that game function 153381 makes there stays "
					"unrestricted, whatever the settings say; the other call site's check is restricted as set\n"
					"       Fix: nothing to repair, and the game plays on: on this game version only an Orvelline "
					"built for it restricts that check (this one is built for "
				  + target_text + ")\n[OK]   " + site_name(2) + ": a call into the game's code\n"),
		std::string::npos)
		<< run.out;
}

// The number must be named because the remedy is another file, not a repair: IDs from another
// format would lead to wrong addresses.
TEST(InstallationCheck, ALibraryOfAnotherFormatIsNamedWithItsNumber)
{
	const auto format_5 = [](const e2e::GameFolder& game) {
		// Only a header is written, with no entries after it. The expected message therefore has
		// to come from the format number, before any entry is read.
		standin::addrlib::Header header;
		header.format = 5;
		game.write(addrlib, standin::addrlib::header_bytes(header));
	};
	// The settings line ends the expected text to show that the check goes on after an unusable
	// library and leaves out only the call sites.
	expect_check("check_format_5", format_5,
		"[FAIL] Address library: " + addrlib
			+ " has format 5: it is made for another game version, and its IDs are not the ones this plug-in "
			  "uses\n"
			+ install_library
			+ "[INFO] Call sites: not checked: the plug-in finds them through the address library, which the lines "
			  "above find unusable\n"
			  "[OK]   Settings: ",
		Verdict::fails);
}

// What could not be checked must not pass for good: each such item gets an [INFO] line with its
// reason, and the closing line lists it by name. Being unable to check is no failure in itself, so
// the exit code depends on the [FAIL] lines alone.
TEST(InstallationCheck, WhatItCannotCheckHasALineAndTheLastLineNamesIt)
{
	// A file held open without sharing, while the check runs.
	win::unique_file held;
	struct Case
	{
		const char* name;
		Change change;
		// A run of lines looked for anywhere in the output, while last must be its very end.
		std::string lines;  // from the plug-in's line on
		std::string last;
		std::uint32_t exit_code;
	};
	// Library and call sites get the same reason here, as both hang on the executable: the version
	// picks the library, and the library leads to the sites.
	const auto unchecked = [](const std::string& why) {
		return "[INFO] Address library: not checked: " + why + "\n[INFO] Call sites: not checked: " + why + "\n";
	};
	const auto other = other_loading()[1];
	const auto other_text = e2e::game_versions::text(other);
	const Case cases[] = {
		// As a Microsoft Store installation may keep it from other programs.
		{ .name = "a game executable it cannot read",
			.change =
				[&](const e2e::GameFolder& g) {
					// No sharing is allowed, so the check cannot open the executable. That leaves
					// the game's state unknown but not broken, and the row expects exit code 0.
					held = win::unique_file(::CreateFileW((g.root() / "Starfield.exe").c_str(), GENERIC_READ, 0,
						nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
					// If the file could not be held, the check would read it as usual and the row
					// would fail for a misleading reason.
					ASSERT_TRUE(held);
				},
			.lines = "[INFO] Game: Starfield.exe cannot be read here (a Microsoft Store installation may not allow "
					 "it); the plug-in reads its version and tests each call site itself when the game starts\n"
				+ steam_installation + unchecked("it depends on Starfield.exe, which cannot be read here"),
			.last = "Nothing that the check could see stands in Orvelline's way." + all_false_last()
				+ " Left unchecked (the lines marked [INFO] say why): Game, Address library, Call sites.\n",
			.exit_code = 0 },
		{ .name = "a game executable without a version",
			.change =
				[](const e2e::GameFolder& g) {
					// All resources go, the version among them.
					const HANDLE update = ::BeginUpdateResourceW((g.root() / "Starfield.exe").c_str(), TRUE);
					ASSERT_NE(update, nullptr);
					// Nothing was added since the update began with TRUE, so writing it out leaves
					// an executable that can be read but has no version. Unlike the unreadable
					// file above, that is a [FAIL].
					ASSERT_TRUE(::EndUpdateResourceW(update, FALSE));
				},
			.lines = "[FAIL] Game: Starfield.exe has no readable product version\n"
					 "       Fix: verify the game files in Steam or the Xbox app\n"
				+ steam_installation + unchecked("it depends on the game's version, which the check cannot read"),
			.last = "Orvelline will not work as configured: see the lines marked [FAIL]." + all_false_last()
				+ " Left unchecked (the lines marked [INFO] say why): Address library, Call sites.\n",
			.exit_code = 1 },
		{ .name = "another game version without its library",
			.change =
				[&](const e2e::GameFolder& g) {
					set_game_version(g, other_text);
					// set_game_version has just stored the library under the new version's name,
					// so that is the file to remove. The version is a supported one, which makes
					// the library a failure; only the call sites count as unchecked.
					std::filesystem::remove(g.root() / library_path(other));
				},
			.lines = steam_installed(other_text) + "[FAIL] Address library: " + library_path(other) + " is missing\n"
				+ install_library_for(other_text)
				+ "[INFO] Call sites: not checked: the plug-in finds them through the address library, which the "
				  "lines above find unusable\n",
			.last = "Orvelline will not work as configured: see the lines marked [FAIL]." + all_false_last()
				+ " Left unchecked (the lines marked [INFO] say why): Call sites.\n",
			.exit_code = 1 },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const auto game = installed(std::string("check_unchecked_") + std::to_string(&c - cases));
		c.change(game);
		const auto run = run_check(game);
		// Closed as soon as the check is done, before the expectations, so that the next row
		// starts with nothing held.
		held.reset();
		EXPECT_EQ(run.exit_code, c.exit_code) << run.out;
		EXPECT_NE(run.out.find(c.lines), std::string::npos) << run.out;
		EXPECT_TRUE(run.out.ends_with(c.last)) << run.out;
	}
}

namespace
{
	// A section of Starfield.exe as its header gives it.
	struct Section
	{
		std::string name;
		std::size_t header;  // where its header lies in the file
		// The address counts from the image base and the position from the start of the file. The
		// difference between the two turns an address in the section into a place in the file.
		std::uint32_t virtual_address, raw_size, raw_position;
	};

	// Reads a value from any offset. The bytes are copied because header fields need not be
	// aligned in the string. There is no range check: callers pass the complete executable and
	// offsets taken from its own headers.
	template <class T> T at(const std::string& bytes, std::size_t offset)
	{
		T value{};
		std::memcpy(&value, bytes.data() + offset, sizeof value);
		return value;
	}

	// In a PE file the four bytes at 0x3C give the offset of the NT headers, from which the other
	// header offsets below are counted.
	std::size_t nt_headers(const std::string& exe) { return at<std::uint32_t>(exe, 0x3C); }

	std::vector<Section> sections_of(const std::string& exe)
	{
		const auto nt = nt_headers(exe);
		// The section table follows the optional header, whose size is not fixed and is read at
		// 0x14. The 0x18 covers what comes before it: the 4-byte signature and the 20-byte file
		// header.
		const auto table = nt + 0x18 + at<std::uint16_t>(exe, nt + 0x14);
		std::vector<Section> sections;
		// The number of sections is the 16-bit value 6 bytes into the NT headers, and each section
		// header takes 40 bytes.
		for (std::size_t i = 0; i < at<std::uint16_t>(exe, nt + 6); ++i) {
			const auto header = table + i * 40;
			// The name field has 8 bytes, filled up with zeros. Going through c_str() ends the
			// name at the first zero, so that it can equal ".text"; a name of full length works
			// too, since substr makes a terminated string.
			sections.push_back({ exe.substr(header, 8).c_str(), header, at<std::uint32_t>(exe, header + 12),
				at<std::uint32_t>(exe, header + 16), at<std::uint32_t>(exe, header + 20) });
		}
		return sections;
	}

	Section section_of(const std::string& exe, std::string_view name)
	{
		for (const auto& section : sections_of(exe))
			if (section.name == name)
				return section;
		// Marks the test as failed but does not stop it; the caller goes on with a section whose
		// fields are empty or zero.
		ADD_FAILURE() << "no section " << name;
		return {};
	}
}

// As a download or copy cut short leaves it. While the version resource is whole, the check
// tells which sites the sections place beyond the file's end, blames nothing and passes; once
// the version is lost too, the game line fails: without it nothing tells whether the script
// extender loads Orvelline.
TEST(InstallationCheck, AGameExecutableCutShortIsNoFaultOfTheCode)
{
	const auto game = installed("check_cut");
	// The whole executable stays in memory, and each row derives its file from this copy, so no
	// row builds on the damage done by the one before.
	const auto exe = game.read("Starfield.exe");
	const auto code = section_of(exe, ".text");
	// Where site 1 lies in the code, from its function's offset that the game prints.
	const auto printed = game.run({ "--offsets" });
	// The space after the ID keeps a longer ID with the same first digits from matching.
	const auto line = printed.lines_starting("addrlib: id " + std::to_string(plugin::call_sites[0].function_id) + " ");
	ASSERT_EQ(line.size(), 1u) << printed.out;
	// Reads the hexadecimal number after "0x", the function's offset from the image base, and adds
	// the site's offset within the function. The conversion stops at the first character that is
	// no hexadecimal digit.
	const auto site_1_rva
		= std::stoull(line[0].substr(line[0].find("0x") + 2), nullptr, 16) + plugin::call_sites[0].offset;
	// The same place counted from the start of the section; adding a raw position to it gives the
	// place in the file.
	const auto site_1 = site_1_rva - code.virtual_address;
	// The check prints addresses from the image base in the file's headers, not from where a
	// running game was loaded. In a 64-bit image that base lies 0x18 bytes into the optional
	// header, which itself starts at 0x18.
	const auto site_1_address = at<std::uint64_t>(exe, nt_headers(exe) + 0x18 + 0x18) + site_1_rva;
	// The furthest end of any section, not the end of the last one listed: this is the length the
	// check holds against the file's own.
	std::uint32_t sections_end = 0;
	for (const auto& section : sections_of(exe))
		sections_end = std::max(sections_end, section.raw_position + section.raw_size);
	// As in most executables, the version resource follows the code in the file.
	ASSERT_LT(code.raw_position + code.raw_size, section_of(exe, ".rsrc").raw_position);

	// Leaves the file at full length and only changes where the header says the code lies, at byte
	// 20 of the section header. Truly cutting the file in the code would take the version resource
	// too. With a position of size - site_1 - 4, the site's first four bytes are the file's last
	// four and its fifth lies just past the end.
	const auto code_placed_at = [&](std::uint32_t position) {
		// position is copied because it is gone once the outer lambda returns; exe and code are
		// taken by reference, as they live as long as the test.
		return [&, position] {
			auto cut = exe;
			std::memcpy(cut.data() + code.header + 20, &position, sizeof position);
			return cut;
		};
	};
	// A real cut: the first size bytes are kept. This loses the version resource when the cut lies
	// before it, and even the section table when it lies in the headers.
	const auto cut_after = [&](std::size_t size) { return [&, size] { return exe.substr(0, size); }; };
	const auto site_1_beyond = fmt::format("[INFO] {}: the site at 0x{:X} lies beyond the end of Starfield.exe: the "
										   "file is incomplete, so the call sites cannot be checked on disk; the "
										   "plug-in tests them itself when the game starts\n",
		site_name(1), site_1_address);
	// Both sites have to be listed: they are in the same code section, which no longer lies in the
	// file where its header says.
	const auto sites_left
		= "Left unchecked (the lines marked [INFO] say why): " + site_name(1) + ", " + site_name(2) + ".\n";
	// The expected lines when no version can be read. Only the game line is a failure; the library
	// and the sites each name the incomplete executable as the reason they were left out.
	const auto version_lost = [&](const std::string& why) {
		return "[FAIL] Game: Starfield.exe is incomplete: " + why
			+ "\n       Fix: verify the game files in Steam or the Xbox app, or install the game again\n"
			+ steam_installation
			+ "[INFO] Address library: not checked: Starfield.exe is incomplete, so there is no game version to "
			  "pick it by\n"
			  "[INFO] Call sites: not checked: Starfield.exe is incomplete; the plug-in tests them itself when the "
			  "game starts\n";
	};
	// Also the mark by which the loop below tells the rows that must fail from those that must
	// pass.
	const auto library_left = "Orvelline will not work as configured: see the lines marked [FAIL]." + all_false_last()
		+ " Left unchecked (the lines marked [INFO] say why): Address library, Call sites.\n";
	const struct
	{
		const char* name;
		// A function, so that the changed copy of the executable is made only when its row runs.
		std::function<std::string()> starfield_exe;
		std::string lines;
		std::string last;
	} rows[] = {
		{ .name = "the code section past the end",
			.starfield_exe = code_placed_at(static_cast<std::uint32_t>(exe.size())),
			.lines = site_1_beyond,
			.last = sites_left },
		{ .name = "the file ends after four bytes of site 1",
			.starfield_exe = code_placed_at(static_cast<std::uint32_t>(exe.size() - site_1 - 4)),
			.lines = site_1_beyond,
			.last = sites_left },
		{ .name = "the file cut before site 1, the version resource with it",
			.starfield_exe = cut_after(code.raw_position + site_1 - 16),
			.lines = version_lost(fmt::format(
				"its sections end at {} bytes, the file has {}", sections_end, code.raw_position + site_1 - 16)),
			.last = library_left },
		{ .name = "the file cut within its headers",
			.starfield_exe = cut_after(0x100),
			.lines = version_lost("the file ends within its headers, after 256 bytes"),
			.last = library_left },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		// Only the executable is replaced; the library, runtime and settings in the folder stay
		// good for all rows.
		game.write("Starfield.exe", row.starfield_exe());
		const auto run = run_check(game);
		// In this loop the name stands for a flag and hides the lambda above: true for the rows
		// whose closing line is the one for a lost version.
		const bool version_lost = row.last == library_left;
		EXPECT_EQ(run.exit_code, version_lost ? 1u : 0u) << run.out;
		EXPECT_NE(run.out.find(row.lines), std::string::npos) << run.out;
		// Holds in both directions: a row that keeps its version may show no [FAIL] at all, and
		// one that lost it must show one.
		EXPECT_EQ(run.out.find("[FAIL]") == std::string::npos, !version_lost) << run.out;
		EXPECT_TRUE(run.out.ends_with(row.last)) << run.out;
	}
}

// The check looks in two places, the folder it is started from and the one three levels above
// itself, which is the game folder when it sits in Data\SFSE\Plugins. When neither holds the game
// it must name both, so that the player sees what went wrong.
TEST(InstallationCheck, OutsideAGameFolderSaysWhereItLookedAndHowToRunIt)
{
	namespace fs = std::filesystem;
	struct Case
	{
		const char* name;
		// Below the test's folder: where the check sits, and where it is started from.
		std::string check_in;
		// In the first row this equals check_in, as when a program is double-clicked; in the
		// second the two differ, so the message must keep them apart.
		std::string run_from;
	};
	const Case cases[] = {
		// A mod manager keeps the archive's Data folder as a mod folder of its own.
		{ .name = "double-clicked in a mod manager's mod folder",
			.check_in = "mods\\Orvelline\\SFSE\\Plugins",
			.run_from = "mods\\Orvelline\\SFSE\\Plugins" },
		{ .name = "started from an empty folder", .check_in = "Downloads\\Orvelline", .run_from = "empty" },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Made directly and not through installed(), which would put a Starfield.exe there for the
		// check to find.
		const e2e::GameFolder folder(std::string("check_no_game_") + std::to_string(&c - cases));
		// No copy of the plug-in near the check either.
		fs::remove_all(folder.plugins().parent_path().parent_path());
		// Three levels above this folder is the second place in the message. In the first row that
		// is the mods folder; in the second, with only two levels below the test's folder, it is
		// the parent of the test's folder.
		const auto check_in = folder.root() / c.check_in;
		fs::create_directories(check_in);
		fs::create_directories(folder.root() / c.run_from);
		fs::copy_file(e2e::bin_folder() / "orvelline-check.exe", check_in / "orvelline-check.exe");

		const auto run = run_check_at(folder, check_in / "orvelline-check.exe", c.run_from);
		EXPECT_EQ(run.exit_code, 1u);
		// The complete output is compared, which also shows that no other item was looked at.
		EXPECT_EQ(run.out,
			"[FAIL] Game: no Starfield.exe where the check looked:\n       " + (folder.root() / c.run_from).string()
				+ " (the folder the check runs from)\n       "
				+ check_in.parent_path().parent_path().parent_path().string()
				+ " (three folders above the check's folder)\n"
				  "       Fix: run the check from the game folder, the one that holds Starfield.exe (in Steam, "
				  "right-click Starfield in the library, then Manage, then Browse local files); with a mod manager, "
				  "add it to the manager as an executable that starts in the game folder\n"
				  "Nothing else was checked: the check needs the game folder.\n");
	}
}

namespace
{
	// Removes a folder the case made outside its game folder, whatever the case's outcome.
	struct Cleanup
	{
		std::filesystem::path folder;
		// remove_all accepts a folder that is not there, so a case that fails before it made
		// anything can still be cleaned up.
		~Cleanup() { std::filesystem::remove_all(folder); }
	};
}

// Warnings tell of things worth putting right that do not keep the plug-in from working, so each
// row expects exit code 0 and the closing line that points to [WARN].
TEST(InstallationCheck, WarnsOfWhatNeedNotStopThePlugInWithoutFailing)
{
	namespace fs = std::filesystem;
	// Where some guides send players; emptied after each case so that no other run finds
	// anything there.
	const auto documents_data = e2e::game_documents_folder() / "Data";
	const auto documents_plugins = documents_data / "SFSE" / "Plugins";
	// Gives a change that puts a file of this name in the Documents folder and leaves the game
	// folder as it is. The name is copied into the inner lambda, which runs after the outer one
	// has returned.
	const auto stray = [&](const char* file) {
		return [&, file](const e2e::GameFolder&) {
			fs::create_directories(documents_plugins);
			// Any content will do: the warning is about where the file lies, and the expected
			// lines say nothing of what is in it.
			std::ofstream(documents_plugins / file) << "stray";
		};
	};
	struct Case
	{
		const char* name;
		Change setup;
		std::string lines;
	};
	const Case cases[] = {
		{ .name = "the plug-in in the Documents Data folder",
			.setup = stray("Orvelline.dll"),
			.lines = "[OK]   Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll\n[WARN] Plug-in: "
				+ (documents_plugins / "Orvelline.dll").string()
				+ " is never loaded from there\n"
				  "       Fix: delete it there; the plug-in belongs in Data\\SFSE\\Plugins in the game folder\n" },
		{ .name = "settings in the Documents Data folder",
			.setup = stray("Orvelline.ini"),
			.lines = "[WARN] Settings: " + (documents_plugins / "Orvelline.ini").string()
				+ " is never read\n"
				  "       Fix: make your edits in Data\\SFSE\\Plugins\\Orvelline.ini in the game folder, then delete "
				  "the copy in Documents\n" },
		// The script extender's own loader stops on the Store game: no build of it is asked for.
		{ .name = "the Microsoft Store without the loader",
			.setup =
				[](const e2e::GameFolder& g) {
					// The check tells the platform by this file, so taking it away turns the
					// installation into a Microsoft Store one.
					fs::remove(g.root() / "steam_api64.dll");
					fs::remove(g.root() / "sfse_loader.exe");
					// The library's name depends on the platform. Without a copy under the Store's
					// name, the row would also fail for a missing library and not just warn.
					fs::copy_file(
						g.root() / addrlib, g.root() / library_path(target, REL::database::Platform::microsoft_store));
				},
			.lines = "[OK]   Platform: Microsoft Store (no steam_api64.dll beside the game)\n" + store_warning
				+ "[OK]   Plug-in: " },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Declared inside the loop so that it runs at the end of each row; the first row's stray
		// DLL would otherwise still be there in the second.
		const Cleanup cleanup{ documents_data };
		expect_check(std::string("check_warn_") + std::to_string(&c - cases), c.setup, c.lines, Verdict::warns);
	}
}

// Some set-ups link the Documents folder to the game's own. A file seen there is then the
// installed one, and the usual advice to delete it would destroy the installation.
TEST(InstallationCheck, ADocumentsDataFolderThatIsTheGamesOwnIsLeftWhereItIs)
{
	namespace fs = std::filesystem;
	const auto documents = e2e::game_documents_folder();
	struct Case
	{
		const char* name;
		// The folder below the game folder, and below Documents\My Games\Starfield, that the link
		// joins.
		std::string linked;
	};
	// The link can stand at the top or further down. In the second row Data and SFSE are real
	// folders in Documents and only Plugins leads into the game, so comparing the Data folders
	// alone would not find it.
	const Case cases[] = {
		{ .name = "the whole Data folder", .linked = "Data" },
		{ .name = "the plug-ins folder", .linked = "Data\\SFSE\\Plugins" },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const auto link = documents / c.linked;
		const auto game = installed(std::string("check_linked_") + std::to_string(&c - cases));
		// Makes the folders above the link but not the link's own place, which must be free for ln
		// to use that name.
		fs::create_directories(link.parent_path());
		// Only the parent is converted, as it exists by now; the link's own name is added by hand.
		const auto unix_link = unix_path(link.parent_path()) + "/" + link.filename().string();
		run_unix("/bin/ln -s \"" + unix_path(game.root() / c.linked) + "\" \"" + unix_link + "\"");
		const auto run = run_check(game);
		// From the Unix side, which takes the link away and leaves what it leads to alone.
		run_unix("/bin/rm -rf \"" + unix_path(documents) + "/Data\"");
		EXPECT_EQ(run.exit_code, 0u) << run.out;
		EXPECT_NE(run.out.find("[INFO] Plug-in: " + link.string() + " is the game folder's " + c.linked
					  + " under another name (a link, a junction or a mount): what lies there is the installed "
						"copy, to be left where it is\n"),
			std::string::npos)
			<< run.out;
		// Searched in the whole output, because advice to delete would be harmful here whatever
		// line it came in.
		EXPECT_EQ(run.out.find("delete"), std::string::npos) << run.out;
		// The closing line is that of a clean installation, not the one that points to warnings:
		// the link is mentioned but needs no action.
		EXPECT_TRUE(run.out.ends_with(loads_doing_nothing())) << run.out;
	}
}

// A misspelt key would otherwise leave a rule off without a word. Keys close to a real one are
// failures that name the right spelling; keys that resemble none closely enough are only
// mentioned.
TEST(InstallationCheck, KeysThatThePlugInPassesOverAreNamed)
{
	struct Case
	{
		const char* line;  // in the settings file, below its section
		std::string said;  // what the check says of it
	};
	// The expected two lines for a misspelt key. The right spelling appears twice in them, once as
	// what is read and once in the Fix; section is the wording for the place, as the first line of
	// the file lies in none.
	const auto misspelt = [](int line, const char* written, const char* meant, const char* section) {
		return fmt::format(
			"[FAIL] Settings: line {}: {} in {} is not read: Orvelline reads {}, written exactly so; the rule "
			"written there is not applied\n"
			"       Fix: write {} in place of {} in Data\\SFSE\\Plugins\\Orvelline.ini in the game folder\n",
			line, written, section, meant, meant, written);
	};
	const Case cases[] = {
		{ "bnofasttravelOutsideShip = TRUE",
			misspelt(3, "bnofasttravelOutsideShip", "bNoFastTravelOutsideShip", "section [General]") },
		{ "bNoFastTravelOutsideShp = true",
			misspelt(4, "bNoFastTravelOutsideShp", "bNoFastTravelOutsideShip", "section [General]") },
		{ "bNoFastTravelOutsideShipp = true",
			misspelt(5, "bNoFastTravelOutsideShipp", "bNoFastTravelOutsideShip", "section [General]") },
		{ "bNoFastTravelInInteriers = true",
			misspelt(6, "bNoFastTravelInInteriers", "bNoFastTravelInInteriors", "section [General]") },
		{ "bNoFastTravleInInteriors = true",
			misspelt(7, "bNoFastTravleInInteriors", "bNoFastTravelInInteriors", "section [General]") },
		{ "NoFastTravelininteriors = true",
			misspelt(8, "NoFastTravelininteriors", "bNoFastTravelInInteriors", "section [General]") },
		{ "bNoFastTravelInInterirs2 = true",
			"[INFO] Settings: line 9: bNoFastTravelInInterirs2 in section [General] is not read by Orvelline\n" },
		{ "sLanguage = en", "[INFO] Settings: line 10: sLanguage in section [General] is not read by Orvelline\n" },
	};
	std::string ini = "bnofasttravelininteriors = true\r\n[General]\r\n";
	for (const auto& c : cases)
		ini += std::string(c.line) + "\r\n";
	// Any section counts, so a right key in another one is read as it stands.
	ini += "[Misc]\r\nbNoFastTravelInInteriors = 1\r\n";
	const auto game = installed("check_keys");
	game.write("Data/SFSE/Plugins/Orvelline.ini", ini);
	const auto run = run_check(game);
	// The misspelt keys cause this; unknown keys alone are [INFO] lines, which do not count.
	EXPECT_EQ(run.exit_code, 1u) << run.out;
	for (const auto& c : cases)
		EXPECT_NE(run.out.find(c.said), std::string::npos) << c.line << "\n" << run.out;
	EXPECT_NE(run.out.find(misspelt(
				  1, "bnofasttravelininteriors", "bNoFastTravelInInteriors", "the lines before the first section")),
		std::string::npos)
		<< run.out;
	// The value comes from the right key under [Misc], written as 1 and shown as true.
	EXPECT_NE(run.out.find("[OK]   Setting: bNoFastTravelInInteriors = true: "), std::string::npos) << run.out;
	// Three misspelt forms of this key were set to true above. It must still show its default,
	// which proves that naming them did not also apply them.
	EXPECT_NE(run.out.find("[OK]   Setting: bNoFastTravelOutsideShip = false: "), std::string::npos) << run.out;
	EXPECT_EQ(run.out.find("Settings: line 12:"), std::string::npos) << run.out;
	// No remark about settings that are all false may follow, since one of them is true.
	EXPECT_TRUE(run.out.ends_with("Orvelline will not work as configured: see the lines marked [FAIL].\n")) << run.out;
}

// Unpacking into the wrong folder puts the archive's Data folder one or two levels too low. The
// Fix must name the exact folders, so that the player can move the SFSE folder up and remove what
// the unpack made.
TEST(InstallationCheck, AnArchiveUnpackedTooDeepIsMovedUpIntoPlace)
{
	namespace fs = std::filesystem;
	struct Case
	{
		const char* name;
		std::string data;  // the archive's Data folder, below the game folder
		// What is to be deleted after the move. It differs from data when the unpack made a folder
		// around Data, as Extract All does.
		std::string made;  // the folder the unpack made
		const char* depth;
		bool fomod = false;  // the archive's installer folder unpacked beside its Data folder
	};
	const Case cases[] = {
		{ .name = "into the game's Data folder", .data = "Data\\Data", .made = "Data\\Data", .depth = "one folder" },
		{ .name = "into the folder that Extract All makes",
			.data = "Orvelline-1.0.0\\Data",
			.made = "Orvelline-1.0.0",
			.depth = "one folder" },
		{ .name = "into that folder in the game's Data folder",
			.data = "Data\\Orvelline-1.0.0\\Data",
			.made = "Data\\Orvelline-1.0.0",
			.depth = "two folders" },
		// The move leaves the installer's folder, which the Fix names instead of calling it empty.
		{ .name = "with its fomod folder into the folder that Extract All makes",
			.data = "Orvelline-1.0.0\\Data",
			.made = "Orvelline-1.0.0",
			.depth = "one folder",
			.fomod = true },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const auto game = installed(std::string("check_deep_") + std::to_string(&c - cases));
		const auto deep = game.root() / c.data / "SFSE" / "Plugins";
		fs::create_directories(deep);
		// Moved and not copied, so that the plug-in is gone from its right place. The library and
		// the settings stay there, which is why the Fix speaks of merging with the SFSE folder.
		for (const auto* file : { "Orvelline.dll", "orvelline-check.exe" })
			fs::rename(game.plugins() / file, deep / file);
		if (c.fomod)
			game.write(fs::path(c.made) / "fomod" / "info.xml", "<fomod/>");
		// Double-clicked where it lies.
		const auto run = run_check_at(game, deep / "orvelline-check.exe", fs::path(c.data) / "SFSE" / "Plugins");
		EXPECT_EQ(run.exit_code, 1u) << run.out;
		EXPECT_NE(run.out.find(fmt::format(
					  "[FAIL] Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll is missing: the archive was unpacked {} too "
					  "deep, so that its Data folder is {}\n"
					  "       Fix: move the folder {} into {} (merging it with the SFSE folder there, if there is "
					  "one), then delete {}, {}, and start the check again from its new place\n",
					  c.depth, (game.root() / c.data).string(), (game.root() / c.data / "SFSE").string(),
					  (game.root() / "Data").string(), (game.root() / c.made).string(),
					  c.fomod ? "in which the move leaves only fomod\\" : "which is left empty")),
			std::string::npos)
			<< run.out;
	}
}

// A Fix is of use only if it names the file that the player's edits really reach. Under Mod
// Organizer 2 that is the copy in its overwrite folder, not the path seen in the game folder.
TEST(InstallationCheck, FixesNameTheSettingsCopyThatThePlayerEdits)
{
	namespace fs = std::filesystem;
	struct Case
	{
		const char* name;
		// Below the test's folder: where the check runs from, and the settings copy it names.
		std::string check_in;
		// {root} stands for the test's folder, whose path is known only once the row runs.
		std::string copy;
	};
	const Case cases[] = {
		// Mod Organizer 2 keeps what the game writes in its overwrite folder, and shows it in the
		// game's Data folder to the programs it starts.
		{ .name = "a mod of Mod Organizer 2",
			.check_in = "mo2\\mods\\Orvelline\\SFSE\\Plugins",
			.copy = "{root}\\mo2\\overwrite\\SFSE\\Plugins\\Orvelline.ini" },
		// A by-hand set-up hears nothing of mod managers.
		{ .name = "a copy of the check outside the game",
			.check_in = "Downloads",
			.copy = "Data\\SFSE\\Plugins\\Orvelline.ini in the game folder" },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const auto game = installed(std::string("check_copy_") + std::to_string(&c - cases));
		// "on" is no accepted boolean, which is what brings up a Fix that names the file.
		game.write("Data/SFSE/Plugins/Orvelline.ini", "[General]\r\nbNoFastTravelOutsideShip = on\r\n");
		fs::create_directories(game.root() / c.check_in);
		// Made for both rows, so the second also shows that an overwrite folder nearby does not
		// count when the check itself does not run from a mod's folder.
		fs::create_directories(game.root() / "mo2" / "overwrite" / "SFSE" / "Plugins");
		// The check tells a mod manager's set-up by where it lies, so it is moved to the row's
		// folder and started there.
		fs::rename(game.plugins() / "orvelline-check.exe", game.root() / c.check_in / "orvelline-check.exe");
		// The same content as the game's copy, so line and key in the message are the same
		// whichever file is read and only the path tells them apart.
		game.write("mo2/overwrite/SFSE/Plugins/Orvelline.ini", "[General]\r\nbNoFastTravelOutsideShip = on\r\n");
		const auto run = run_check_at(game, game.root() / c.check_in / "orvelline-check.exe");
		auto copy = c.copy;
		// The second row has no {root} and is used as it stands; 6 is the length of the mark.
		if (const auto at = copy.find("{root}"); at != std::string::npos)
			copy.replace(at, 6, game.root().string());
		EXPECT_NE(
			run.out.find(
				"       Fix: write true or false (or 1 or 0) as the value of bNoFastTravelOutsideShip on line 2 of "
				+ copy + "; in the game"),
			std::string::npos)
			<< run.out;
	}
}

// Every other run has no console, and its output ends with the closing line.
TEST(InstallationCheck, WaitsForEnterInAConsoleOfItsOwn)
{
	const auto game = installed("check_own_console");
	// A console of its own is what a double-click gives. Its window would close with the program
	// and take the output along, hence the prompt; tests started without one must not be held up
	// by it.
	auto run = game.run_in_own_console("orvelline-check.exe");
	std::erase(run.out, '\r');
	// A check that went on waiting for a key would end up here, not as a wrong exit code.
	EXPECT_FALSE(run.timed_out);
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	// Run from the build's folder, outside any mod manager's.
	EXPECT_TRUE(run.out.ends_with(loads_doing_nothing() + "Press Enter to close this window.\n")) << run.out;
}

// The usage text and the refusal of an argument both end the run before any check. They differ in
// stream and exit code, so a script can tell a wrong call (2) from a broken installation (1).
TEST(InstallationCheck, HelpPrintsTheUsageAnUnknownArgumentFailsAndNeitherChecks)
{
	const std::string usage = "Usage: orvelline-check.exe [--version | --help]\n";
	const auto unknown = [&](const char* arg) {
		return std::string("orvelline-check: unknown argument: ") + arg + " (it takes --help or --version, or none)\n"
			+ usage;
	};
	// The last row gives two arguments that are valid alone: together they are refused, and the
	// message names the second. A single dash is accepted for -h but not for -v.
	const struct
	{
		std::vector<std::string> args;
		std::uint32_t exit_code;
		std::string err;  // empty: the help on standard output
	} rows[] = {
		{ { "--help" }, 0, "" },
		{ { "-h" }, 0, "" },
		{ { "-?" }, 0, "" },
		{ { "/?" }, 0, "" },
		{ { "-v" }, 2, unknown("-v") },
		{ { "/check" }, 2, unknown("/check") },
		{ { "--help", "--version" }, 2, unknown("--version") },
	};
	const auto game = installed("check_help");
	for (const auto& row : rows) {
		SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
		auto run = game.run_at(game.plugins() / "orvelline-check.exe", row.args);
		std::erase(run.out, '\r');
		// Both streams come with CR LF line ends, and err is compared as a whole.
		std::erase(run.err, '\r');
		EXPECT_EQ(run.exit_code, row.exit_code) << run.out << run.err;
		// For the help rows the expected text is empty, so this also proves that nothing went to
		// standard error.
		EXPECT_EQ(run.err, row.err);
		if (row.err.empty()) {
			EXPECT_TRUE(run.out.starts_with(usage)) << run.out;
			EXPECT_NE(run.out.find("  --version  prints"), std::string::npos) << run.out;
			// The list of exit codes must close the output; a line from a check after it would
			// show that the run went on.
			EXPECT_TRUE(run.out.ends_with("Exit codes:\n"
										  "  0  no line is marked [FAIL] (lines marked [WARN] or [INFO] do not count)\n"
										  "  1  a line is marked [FAIL]: something stops Orvelline from doing what "
										  "Orvelline.ini says\n"
										  "  2  the check itself failed, or an argument is unknown\n"))
				<< run.out;
		} else {
			// Whoever reads only standard output must not take the error for a result.
			EXPECT_EQ(run.out, "");
		}
	}
}

// Documents\My Games\Starfield\Data holds the player's other loose-file mods: only Orvelline's own
// files, each by name, are to move from there, and that folder never as a whole.
TEST(InstallationCheck, OrvellinesFilesInTheDocumentsDataFolderAreMovedByName)
{
	namespace fs = std::filesystem;
	const auto documents_data = e2e::game_documents_folder() / "Data";
	const auto documents_plugins = documents_data / "SFSE" / "Plugins";
	// The same misplaced files seen from two starts: from the Documents folder the check finds no
	// game and stops there, while from the game folder it can name the full path to move them to.
	const struct
	{
		const char* name;
		bool from_documents;  // the check double-clicked there, else run from the game folder
		std::string lines;
	} rows[] = {
		{ .name = "the check double-clicked there",
			.from_documents = true,
			.lines = "       Orvelline's files are in " + documents_plugins.string()
				+ ", and the script extender never loads plug-ins from there: it loads them only from "
				  "Data\\SFSE\\Plugins in the game folder\n"
				  "       Fix: move Orvelline's own files, Orvelline.dll, Orvelline.ini, orvelline-check.exe, from "
				+ documents_plugins.string()
				+ " into Data\\SFSE\\Plugins in the game folder, the one that holds Starfield.exe, and start the check "
				  "again from its new place; leave everything else in "
				+ documents_data.string()
				+ " as it is; to find the game folder in Steam, right-click Starfield in the library, then Manage, "
				  "then Browse local files\n"
				  "Nothing else was checked: the check needs the game folder.\n" },
		{ .name = "the check run from the game folder",
			.from_documents = false,
			.lines = "[FAIL] Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll is missing: Orvelline's files are in "
				+ documents_plugins.string()
				+ ", and the script extender never loads plug-ins from there: it loads them only from "
				  "Data\\SFSE\\Plugins in the game folder\n"
				  "       Fix: move Orvelline's own files, Orvelline.dll, Orvelline.ini, orvelline-check.exe, from "
				+ documents_plugins.string() + " into {plugins}, and start the check again from its new place; leave "
				+ "everything else in " + documents_data.string() + " as it is\n" },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const Cleanup cleanup{ documents_data };
		const auto game = installed(std::string("check_documents_") + std::to_string(&row - rows));
		fs::create_directories(documents_plugins);
		// All three of Orvelline's files are moved, so the game folder has no plug-in left and the
		// Fix has each of them to name.
		for (const auto* file : { "Orvelline.dll", "Orvelline.ini", "orvelline-check.exe" })
			fs::rename(game.plugins() / file, documents_plugins / file);
		// Another mod's files, which stay where they are.
		std::ofstream(documents_plugins / "OtherMod.dll") << "other";
		// One foreign file lies beside the plug-in and one directly in Data, so moving either
		// folder as a whole would drag another mod along.
		std::ofstream(documents_data / "OtherMod.esm") << "other";
		// The check is the same misplaced file in both rows; only the folder it is started from
		// differs, and with no third argument that is the game folder.
		const auto run = row.from_documents
			? run_check_at(game, documents_plugins / "orvelline-check.exe", documents_plugins)
			: run_check_at(game, documents_plugins / "orvelline-check.exe");
		auto lines = row.lines;
		// {plugins} stands for the game's plug-ins folder, known only once the row runs; 9 is its
		// length. The first row does not have it, since there the check cannot know the path.
		if (const auto at = lines.find("{plugins}"); at != std::string::npos)
			lines.replace(at, 9, game.plugins().string());
		EXPECT_EQ(run.exit_code, 1u) << run.out;
		EXPECT_NE(run.out.find(lines), std::string::npos) << run.out;
		// These words belong to the advice for an archive unpacked too deep. Here they would make
		// the player move other mods' files as well.
		EXPECT_EQ(run.out.find("move the folder"), std::string::npos) << run.out;
		// Nor may anything be deleted: these are the only copies of Orvelline's files, and the
		// rest belongs to other mods.
		EXPECT_EQ(run.out.find("delete"), std::string::npos) << run.out;
	}
}
