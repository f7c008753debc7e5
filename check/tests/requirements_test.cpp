// What the installation check asks of the game folder beyond the plug-in itself: the script
// extender's runtime and the address library for the game's version and platform, a library
// that reads whole, and an archive unpacked where the game reads it. Each case is set up in a
// stand-in game folder and checked against the line and fix a player reads.

#include "check_fixture.h"
#include "plugin/game.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace check_fixture;

namespace
{
	// Where the fixes say the script extender's builds come from.
	const std::string sfse_source = "from https://sfse.silverlock.org or https://www.nexusmods.com/starfield/mods/106";

	using Change = std::function<void(const e2e::GameFolder&)>;

	// The game as the Microsoft Store installs it, with the library under that platform's name.
	constexpr auto store = REL::database::Platform::microsoft_store;

	// Turns an installed Steam folder into a Store one: the check tells the platform by
	// steam_api64.dll, and the address library moves from the Steam name to the Store name with
	// its contents unchanged. It works once on a folder, as the rename throws when the Steam name
	// is no longer there.
	void on_the_store(const e2e::GameFolder& game)
	{
		fs::remove(game.root() / "steam_api64.dll");
		fs::rename(game.root() / addrlib, game.root() / library_path(target, store));
	}

	// Both names are relative to the game folder. The name changes and the contents do not, so a
	// row's result rests on what the check reads from the name. A missing source throws, so that
	// no row goes on with a folder that was not set up.
	void replace_runtime(const e2e::GameFolder& game, const std::string& from, const std::string& to)
	{
		fs::rename(game.root() / from, game.root() / to);
	}

	struct Row
	{
		const char* name;
		Change change;
		// One stretch of the output, line breaks included: lines written together here must follow
		// each other directly, while what stands before and after them is left open.
		std::string lines;
		// A row fails unless it says otherwise; a warning alone, as for the Store game, leaves the
		// exit code at 0.
		bool fails = true;
	};

	// Installs a fresh game for each row, changes it, runs the check and compares the exit code
	// and the text. A row's folder is the prefix and its index, so the first of "check_runtime_"
	// is check_runtime_0, and no row sees another's changes.
	void expect_rows(const char* folder, const std::vector<Row>& rows)
	{
		for (const auto& row : rows) {
			SCOPED_TRACE(row.name);
			// The index is the distance from the first row, which holds only while row is a
			// reference into the vector; a copy would have an address of its own.
			const auto game = installed(folder + std::to_string(&row - rows.data()));
			row.change(game);
			const auto run = run_check(game);
			EXPECT_EQ(run.exit_code, row.fails ? 1u : 0u) << run.out;
			EXPECT_NE(run.out.find(row.lines), std::string::npos) << run.out;
		}
	}
}

TEST(InstallationCheckRequirements, TheScriptExtenderRuntimeIsTheOneForTheGameVersionAndPlatform)
{
	// The list needs at least one entry. The rows take both the file name and the version text
	// from this one value, so they follow the list when it changes.
	const auto other = other_loading()[0];
	// What the check asks for when the target's runtime is missing.
	const auto no_runtime = "[FAIL] Script extender: no " + runtime()
		+ ", the runtime that sfse_loader.exe starts for game version " + target_text + " (Steam)";
	const auto install = "       Fix: install SFSE " + sfse_release() + ", the build for game version " + three_parts()
		+ ", " + sfse_source + ", into the game folder: its sfse_loader.exe and " + runtime()
		+ " go beside Starfield.exe\n";
	auto store_runtime = runtime(target, store);
	// The cast to unsigned char matters: std::toupper is undefined for a negative char value. The
	// whole name is raised, extension included, and the check is expected to show it as it is
	// spelt on the disk.
	std::transform(store_runtime.begin(), store_runtime.end(), store_runtime.begin(),
		[](unsigned char c) { return static_cast<char>(std::toupper(c)); });
	expect_rows("check_runtime_",
		{
			{ .name = "the runtime of another version",
				.change = [&](const e2e::GameFolder& g) { replace_runtime(g, runtime(), runtime(other)); },
				.lines = no_runtime + "; beside it there is:\n       " + runtime(other) + ": SFSE for "
					+ e2e::game_versions::text(other) + "\n" + install },
			{ .name = "no runtime at all",
				.change = [](const e2e::GameFolder& g) { fs::remove(g.root() / runtime()); },
				.lines = no_runtime + ", nor any other beside it\n" + install },
			// In capitals, as Windows finds it all the same.
			{ .name = "the Microsoft Store's runtime on Steam, beside an older one",
				.change =
					[&](const e2e::GameFolder& g) {
						replace_runtime(g, runtime(), store_runtime);
						// An empty file is enough: the name alone gives the version,
						// sfse_1_9_71.dll being shown as 1.9.71.0.
						g.write("sfse_1_9_71.dll", "");
					},
				.lines = "beside it there is:\n       " + store_runtime + ": SFSE for " + target_text
					+ " on the Microsoft Store\n"
					  "       sfse_1_9_71.dll: SFSE for 1.9.71.0\n" },
			// No build of the script extender starts the Store game: none is asked for.
			{ .name = "Steam's runtime on the Microsoft Store",
				.change = on_the_store,
				.lines = "[OK]   Platform: Microsoft Store (no steam_api64.dll beside the game)\n"
						 "[WARN] Script extender: the script extender's own sfse_loader.exe does not start the "
						 "Microsoft Store game: it stops with \"The Windows Store (gamepass) version of Starfield is "
						 "not supported.\", and there is no build of it for that game\n"
						 "       Fix: none from Orvelline: it loads only where a script extender starts the game and "
						 "loads it; the script extender and Orvelline work on the Steam game\n"
						 "[OK]   Script extender: sfse_loader.exe\n"
						 "[OK]   Plug-in: ",
				.fails = false },
			{ .name = "the Microsoft Store's own runtime",
				.change =
					[](const e2e::GameFolder& g) {
						// Platform and runtime are changed together, so the folder agrees with
						// itself and the row passes; the row before changes the platform alone.
						on_the_store(g);
						replace_runtime(g, runtime(), runtime(target, store));
					},
				.lines = "[OK]   Script extender: " + runtime(target, store) + ", the runtime for game version "
					+ target_text + "\n",
				.fails = false },
			// The last version Orvelline loads on, which two releases serve.
			{ .name = "1.13.61 with the runtime for 1.12.36",
				.change =
					[](const e2e::GameFolder& g) {
						set_game_version(g, "1.13.61.0");
						replace_runtime(g, "sfse_1_13_61.dll", "sfse_1_12_36.dll");
					},
				.lines = "       sfse_1_12_36.dll: SFSE for 1.12.36.0\n"
						 "       Fix: install SFSE 0.2.11 or 0.2.12, the build for game version 1.13.61, "
					+ sfse_source
					+ ", into the game folder: its sfse_loader.exe and sfse_1_13_61.dll go beside Starfield.exe\n" },
		});
}

TEST(InstallationCheckRequirements, ALibraryForAnotherVersionOrPlatformIsNamed)
{
	const auto fix = "       Fix: install Address Library for SFSE Plugins, from "
					 "https://www.nexusmods.com/starfield/mods/3256, in its file for "
		+ target_text + " (Steam), into Data\\SFSE\\Plugins\n";
	const auto other = other_loading()[0];
	const auto other_file = e2e::game_versions::library_file(other);
	const auto store_file = fs::path(library_path(target, store)).filename().string();
	const auto holds = std::string("[FAIL] Address library: ") + addrlib
		+ " is missing; the folder holds the address library of another game version or platform:\n";
	expect_rows("check_other_library_",
		{
			{ .name = "the library of another version",
				.change
				= [&](const e2e::GameFolder& g) { fs::rename(g.root() / addrlib, g.root() / library_path(other)); },
				.lines = holds + "       " + other_file + ": for game version " + e2e::game_versions::text(other)
					+ " (Steam)\n" + fix },
			{ .name = "the Microsoft Store's library and an older one",
				.change =
					[](const e2e::GameFolder& g) {
						// Copied before the rename, which takes addrlib away: the other way round
						// the copy would have no source. The folder ends with two libraries,
						// neither under the name the target needs.
						fs::copy_file(g.root() / addrlib, g.root() / "Data\\SFSE\\Plugins\\versionlib-1-9-71-0.bin");
						fs::rename(g.root() / addrlib, g.root() / library_path(target, store));
					},
				.lines = holds + "       " + store_file + ": for game version " + target_text
					+ " (Microsoft Store)\n"
					  "       versionlib-1-9-71-0.bin: for game version 1.9.71.0 (Steam)\n"
					+ fix },
		});
}

// However it is damaged, one line names the file and what the plug-in would find, and nothing
// counts its addresses as if they were usable.
TEST(InstallationCheckRequirements, ADamagedLibraryHasOneFailureLineThatNamesIt)
{
	namespace al = standin::addrlib;
	// Makes a Change that writes a library with the given damage over the installed one. The inner
	// lambda holds damage by value, as the call that made it has returned by the time the row
	// runs.
	const auto library = [](al::Damage damage) {
		return [damage](const e2e::GameFolder& g) {
			al::Library library;
			library.entries = al::filler_entries(100);
			// With the plug-in's own ids in the table, the failure cannot come from one of them
			// being absent. The offset 0x1000 is a filler that the loop below overwrites.
			for (const auto id : plugin::game_ids)
				library.entries.push_back({ id, 0x1000 });
			// Sorted by id before the offsets are given out, so that both rise together: the first
			// entry gets 0x400, the second 0x800, and none is 0.
			std::sort(library.entries.begin(), library.entries.end(), [](auto& a, auto& b) { return a.id < b.id; });
			// 1 KiB apart, the offsets are written scaled: a byte each instead of two.
			for (std::size_t i = 0; i < library.entries.size(); ++i)
				library.entries[i].offset = 0x400 * (i + 1);
			library.damage = damage;
			al::write_file(g.root() / addrlib, al::library_bytes(library));
		};
	};
	const auto prefix = "[FAIL] Address library: " + addrlib + ": ";
	const auto again = std::string("\n       Fix: download the address library again\n");
	const struct
	{
		const char* name;
		Change change;
		std::string line;
	} rows[] = {
		{ "cut within its header", library(al::Damage::short_header), prefix + "the file ends early" + again },
		{ "cut within its last record", library(al::Damage::short_record), prefix + "the file ends early" + again },
		{ "a record of an unknown type", library(al::Damage::id_encoding_8), prefix + "unhandled type" + again },
		{ "scaled records without a pointer size", library(al::Damage::pointer_size_0),
			prefix + "Address library pointer size is 0, but its records hold scaled offsets: \n       " },
		// More records than the file has bytes: a file cut short, never a table made to fit.
		{ "a count of four thousand million records",
			[](const e2e::GameFolder& g) {
				al::Header header;
				// 0xFFFFFFF0 is 4,294,967,280 records, and 64 bytes follow the header: even at one
				// byte a record the file is far too short.
				header.address_count = 0xFFFFFFF0;
				al::write_file(g.root() / addrlib, al::header_bytes(header) + std::string(64, '\x11'));
			},
			prefix + "the file ends early" + again },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto game = installed("check_damaged_" + std::to_string(&row - rows));
		row.change(game);
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 1u) << run.out;
		EXPECT_NE(run.out.find(row.line), std::string::npos) << run.out;
		// Counted as well as found: the search above would pass with a second failure line about
		// the same file.
		EXPECT_EQ(run.lines_starting("[FAIL] Address library").size(), 1u) << run.out;
		EXPECT_TRUE(run.lines_starting("[OK]   Address library").empty()) << run.out;
	}
}

// Wherever the archive was unpacked, the check finds the game and says what to move where; it
// never has the player delete a folder the game reads.
TEST(InstallationCheckRequirements, AMisplacedArchiveIsMovedWhereTheGameReadsIt)
{
	struct Case
	{
		const char* name;
		fs::path game;  // below the case's folder
		fs::path data;  // the archive's Data folder, below the case's folder
		std::string lines;
	};
	// Must be the folder that installed makes its games in: the expected lines give whole paths,
	// and the misplaced archive is put below it too.
	const auto work = e2e::bin_folder().parent_path() / "e2e-work";
	const auto at = [&](const std::string& name, const fs::path& below) { return (work / name / below).string(); };
	// The expected paths carry the row's index by hand, check_misplaced_0 to check_misplaced_3,
	// while the loop makes the folder's name from the row's position. A row put in between needs
	// the numbers after it changed.
	const Case cases[] = {
		{ .name = "a second Data folder in the plug-in folder",
			.game = "",
			.data = "Data\\SFSE\\Plugins\\Data",
			.lines = "[FAIL] Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll is missing: the archive was unpacked into "
				+ at("check_misplaced_0", "Data\\SFSE\\Plugins") + ", so that a second Data folder lies inside it: "
				+ at("check_misplaced_0", "Data\\SFSE\\Plugins\\Data") + "\n       Fix: move the files in "
				+ at("check_misplaced_0", "Data\\SFSE\\Plugins\\Data\\SFSE\\Plugins") + " into "
				+ at("check_misplaced_0", "Data\\SFSE\\Plugins") + ", then delete "
				+ at("check_misplaced_0", "Data\\SFSE\\Plugins\\Data")
				+ ", which is left empty, and start the check again from its new place\n" },
		{ .name = "unpacked into the game's SFSE folder",
			.game = "",
			.data = "Data\\SFSE\\Data",
			.lines = "the archive was unpacked into " + at("check_misplaced_1", "Data\\SFSE")
				+ ", so that a second Data folder lies inside it: " + at("check_misplaced_1", "Data\\SFSE\\Data")
				+ "\n       Fix: move the files in " + at("check_misplaced_1", "Data\\SFSE\\Data\\SFSE\\Plugins")
				+ " into " + at("check_misplaced_1", "Data\\SFSE\\Plugins") + ", then delete "
				+ at("check_misplaced_1", "Data\\SFSE\\Data") + ", which is left empty" },
		{ .name = "three folders too deep",
			.game = "",
			.data = "Mods\\Orvelline-1.0.0\\Orvelline\\Data",
			.lines = "the archive was unpacked three folders too deep, so that its Data folder is "
				+ at("check_misplaced_2", "Mods\\Orvelline-1.0.0\\Orvelline\\Data") + "\n       Fix: move the folder "
				+ at("check_misplaced_2", "Mods\\Orvelline-1.0.0\\Orvelline\\Data\\SFSE") + " into "
				+ at("check_misplaced_2", "Data")
				+ " (merging it with the SFSE folder there, if there is one), then delete "
				+ at("check_misplaced_2", "Mods") + ", which is left empty" },
		{ .name = "the folder above the game folder",
			.game = "Starfield",
			.data = "Data",
			.lines = "[FAIL] Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll is missing: the archive was unpacked into "
					 "the folder above the game folder, so that its Data folder is "
				+ at("check_misplaced_3", "Data") + "\n       Fix: move the folder " + at("check_misplaced_3", "Data")
				+ " into the game folder " + at("check_misplaced_3", "Starfield")
				+ " (merging it with the Data folder there), and start the check again from its new place\n" },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const auto name = "check_misplaced_" + std::to_string(&c - cases);
		// With game empty, the case's folder is the game folder. In the last row the game goes one
		// level lower, into Starfield, so that the archive's Data folder lies beside it.
		const auto game = installed(c.game.empty() ? fs::path(name) : fs::path(name) / c.game);
		const auto plugins = work / name / c.data / "SFSE" / "Plugins";
		fs::create_directories(plugins);
		// Moved, not copied: the plug-in must be missing where the game reads it, and the check
		// must run from the wrong place.
		for (const auto* file : { "Orvelline.dll", "orvelline-check.exe" })
			fs::rename(game.plugins() / file, plugins / file);
		// Double-clicked where it lies.
		const auto run = run_check_at(game, plugins / "orvelline-check.exe", plugins);
		EXPECT_EQ(run.exit_code, 1u) << run.out;
		EXPECT_NE(run.out.find(c.lines), std::string::npos) << run.out;
		// The comma ends the path in the search. Without it, "delete" and the game's
		// Data\SFSE\Plugins would also match the right advice of the first row, which is to delete
		// the second Data folder inside that one.
		for (const auto* own : { "Data", "Data\\SFSE", "Data\\SFSE\\Plugins" })
			EXPECT_EQ(run.out.find("delete " + (game.root() / own).string() + ","), std::string::npos) << run.out;
		fs::remove_all(work / name / c.data);
	}
}

TEST(InstallationCheckRequirements, FarFromAnyGameItSaysHowToFindTheGameFolder)
{
	// Built directly rather than with installed, so that no Starfield.exe is in it; the expected
	// text relies on that.
	const e2e::GameFolder folder("check_far");
	fs::copy_file(e2e::bin_folder() / "orvelline-check.exe", folder.plugins() / "orvelline-check.exe");
	const auto run = run_check_at(folder, folder.plugins() / "orvelline-check.exe", folder.plugins());
	EXPECT_EQ(run.exit_code, 1u) << run.out;
	// The whole output is compared, since the check must stop here: a line on anything else fails
	// the test. The second folder named is the root, three steps up from Data\SFSE\Plugins.
	EXPECT_EQ(run.out,
		"[FAIL] Game: no Starfield.exe where the check looked:\n       " + folder.plugins().string()
			+ " (the folder the check runs from)\n       " + folder.root().string()
			+ " (three folders above the check's folder)\n"
			  "       the archive was unpacked far from the game folder, so that its Data folder is "
			+ (folder.root() / "Data").string() + "\n       Fix: move the folder " + (folder.root() / "Data").string()
			+ " into the game folder, the one that holds Starfield.exe (merging it with the Data folder there), and "
			  "start the check again from its new place; to find the game folder in Steam, right-click Starfield in "
			  "the library, then Manage, then Browse local files\n"
			  "Nothing else was checked: the check needs the game folder.\n");
}

// A mod-manager archive's installer files, unpacked by hand beside the game, are nothing to warn
// of. Double-clicked from a folder whose name the ANSI code page cannot hold, the check finds the
// game through its own path all the same.
TEST(InstallationCheckRequirements, AGoodInstallationPassesWhateverLiesBesideItAndWhateverItsName)
{
	const struct
	{
		const char* name;
		// A path, as the second name needs wide text. wchar_t has 16 bits on Windows, so the last
		// two escapes are a surrogate pair and make one character.
		fs::path folder;
		bool fomod;
	} rows[] = {
		{ "a fomod folder in the game folder", "check_fomod", true },
		{ "a folder named in Cyrillic and beyond every code page", L"check_\u0418\u0433\u0440\u044B \xD83D\xDE80",
			false },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto game = installed(row.folder);
		if (row.fomod) {
			game.write("fomod/info.xml", "<fomod/>");
			game.write("fomod/ModuleConfig.xml", "<config/>");
		}
		const auto run = run_check_at(game, game.plugins() / "orvelline-check.exe", game.plugins());
		EXPECT_EQ(run.exit_code, 0u) << run.out;
		EXPECT_TRUE(run.has_line("[OK]   Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll")) << run.out;
		// Exit code 0 alone would let a warning through, as the Store row further up shows.
		EXPECT_TRUE(run.lines_starting("[WARN]").empty()) << run.out;
		EXPECT_TRUE(run.lines_starting("[FAIL]").empty()) << run.out;
	}
}
