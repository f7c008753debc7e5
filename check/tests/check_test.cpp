// The installation check run as a player runs it: from a game folder that the stand-in game
// has set up, against a good installation and against each broken one, and from folders that
// are not a game folder.

#include "game_run.h"
#include "plugin/hooks.h"
#include "win/win.h"
#include "writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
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
	const std::string addrlib = "Data\\SFSE\\Plugins\\versionlib-1-10-32-0.bin";

	// A game folder as after the first start: Starfield.exe, the Steam library and the script
	// extender's loader beside it, the plug-in, and the address library and INI that the first
	// start wrote. The check only looks for the loader, so an empty file stands in for it.
	e2e::GameFolder installed(const std::string& name)
	{
		e2e::GameFolder game(name);
		game.write("sfse_loader.exe", "");
		for (const auto* file : { "steam_api64.dll" })
			std::filesystem::copy_file(e2e::bin_folder() / file, game.root() / file);
		std::filesystem::copy_file(e2e::bin_folder() / "standin-game.exe", game.root() / "Starfield.exe");
		const auto first = game.run({ "--dll", "Data\\SFSE\\Plugins\\Orvelline.dll" });
		EXPECT_EQ(first.exit_code, 0u) << first.out;
		return game;
	}

	// A version resource that holds only what the game's version is read from: the product
	// version under US English, Unicode. Nodes are 32-bit aligned, as the resource format wants.
	std::string version_resource(const std::string& text)
	{
		const auto node = [](std::u16string_view key, std::string_view value, std::uint16_t value_length,
							  std::uint16_t type, const std::vector<std::string>& children) {
			std::string out(6, '\0');
			out.append(reinterpret_cast<const char*>(key.data()), key.size() * 2).append(2, '\0');
			const auto align = [&out] { out.resize((out.size() + 3) & ~std::size_t{ 3 }, '\0'); };
			align();
			out += value;
			for (const auto& child : children) {
				align();
				out += child;
			}
			const std::uint16_t head[3] = { static_cast<std::uint16_t>(out.size()), value_length, type };
			std::memcpy(out.data(), head, sizeof head);
			return out;
		};
		const std::u16string wide(text.begin(), text.end());
		const std::string product(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2);
		const auto string = node(u"ProductVersion", product, static_cast<std::uint16_t>(wide.size() + 1), 1, {});
		const std::uint32_t fixed[13] = { 0xFEEF04BD, 0x00010000, 0, 0, 0, 0, 0x3F, 0, 0x40004, 1, 0, 0, 0 };
		return node(u"VS_VERSION_INFO", std::string(reinterpret_cast<const char*>(fixed), sizeof fixed), sizeof fixed,
			0, { node(u"StringFileInfo", {}, 0, 1, { node(u"040904B0", {}, 0, 1, { string }) }) });
	}

	// Gives the game folder's Starfield.exe another version, and its address library the same:
	// the same code under another version's name.
	void set_game_version(const e2e::GameFolder& game, const std::string& version)
	{
		const auto exe = game.root() / "Starfield.exe";
		HANDLE update = ::BeginUpdateResourceW(exe.c_str(), TRUE);
		ASSERT_NE(update, nullptr);
		auto data = version_resource(version);
		ASSERT_TRUE(::UpdateResourceW(update, MAKEINTRESOURCEW(16) /* RT_VERSION */, MAKEINTRESOURCEW(VS_VERSION_INFO),
			MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), data.data(), static_cast<DWORD>(data.size())));
		ASSERT_TRUE(::EndUpdateResourceW(update, FALSE));

		auto library = game.read(addrlib);
		std::int32_t parts[4] = {};
		ASSERT_EQ(std::sscanf(version.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
		std::memcpy(library.data() + 4, parts, sizeof parts);
		std::filesystem::remove(game.root() / addrlib);
		game.write(std::filesystem::path("Data/SFSE/Plugins") / standin::addrlib::file_name(parts, false), library);
	}

	// The console writes CR LF line ends; the lines are what the tests compare.
	e2e::GameRun run_check(const e2e::GameFolder& game)
	{
		auto run = game.run({}, "orvelline-check.exe");
		std::erase(run.out, '\r');
		return run;
	}

	using Change = std::function<void(const e2e::GameFolder&)>;

	// The check on an installed game that the change has altered: its lines, exit code and last
	// line.
	void expect_check(const std::string& folder, const Change& change, const std::string& lines, bool passes)
	{
		const auto game = installed(folder);
		change(game);
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, passes ? 0u : 1u) << run.out;
		EXPECT_NE(run.out.find(lines), std::string::npos) << run.out;
		EXPECT_TRUE(run.out.ends_with(passes ? "Orvelline will load and act as configured.\n"
											 : "Orvelline will not work as configured: see the lines marked [FAIL].\n"))
			<< run.out;
	}

	// The lines between the game's and the address library's on a good Steam installation.
	const std::string steam_installation = "[OK]   Platform: Steam (steam_api64.dll beside the game)\n"
										   "[OK]   Script extender: sfse_loader.exe\n"
										   "[OK]   Plug-in: Data\\SFSE\\Plugins\\Orvelline.dll\n";

	std::string expected_good(const std::string& settings_lines)
	{
		return "[OK]   Game: Starfield.exe 1.10.32.0\n" + steam_installation + "[OK]   Address library: " + addrlib
			+ ", 1004 addresses\n"
			  "[OK]   Address library: holds every address Orvelline needs\n"
			  "[OK]   Call site 1 (ID 153381 + 0xC3): a call into the game's code\n"
			  "[OK]   Call site 2 (ID 153382 + 0xB1): a call into the game's code\n"
			+ settings_lines;
	}
}

TEST(InstallationCheck, GoodInstallationPassesAndShowsWhatEachSettingDoes)
{
	const auto game = installed("check_good");
	const auto run = run_check(game);
	EXPECT_EQ(run.exit_code, 0u);
	EXPECT_EQ(run.out,
		expected_good(
			"[OK]   Settings: Data\\SFSE\\Plugins\\Orvelline.ini reads without a message\n"
			"[OK]   Setting: bNoFastTravelInInteriors = false: fast travel in interiors is left to the game\n"
			"[OK]   Setting: bNoFastTravelOutsideShip = false: fast travel outside your ship is left to the game\n"
			"Orvelline will load and act as configured.\n"));

	game.write("Data/SFSE/Plugins/Orvelline.ini", "[General]\r\nbNoFastTravelOutsideShip = TRUE\r\n");
	const auto edited = run_check(game);
	EXPECT_EQ(edited.exit_code, 0u);
	EXPECT_NE(
		edited.out.find(
			"[OK]   Setting: bNoFastTravelOutsideShip = true: fast travel is refused unless you are aboard a ship\n"),
		std::string::npos)
		<< edited.out;
	EXPECT_EQ(game.read("Data/SFSE/Plugins/Orvelline.ini"), "[General]\r\nbNoFastTravelOutsideShip = TRUE\r\n");
}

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

TEST(InstallationCheck, EachBrokenInstallationFailsWithItsLineAndFix)
{
	namespace al = standin::addrlib;
	struct Case
	{
		const char* name;
		Change breakage;
		std::string line;
	};
	const auto library_without = [](const e2e::GameFolder& game, al::Damage damage, bool drop_id) {
		al::Library library;
		library.entries = al::filler_entries(100);
		for (const auto id : plugin::game_ids)
			if (!drop_id || id != plugin::game_ids[0])
				library.entries.push_back({ id, 0x1000 });
		std::sort(library.entries.begin(), library.entries.end(), [](auto& a, auto& b) { return a.id < b.id; });
		library.damage = damage;
		al::write_file(game.root() / addrlib, al::library_bytes(library));
	};
	const Case cases[] = {
		{ "no address library", [](const e2e::GameFolder& g) { std::filesystem::remove(g.root() / addrlib); },
			"[FAIL] Address library: " + addrlib
				+ " is missing\n"
				  "       Fix: install the address library for 1.10.32.0 (Steam) into Data\\SFSE\\Plugins\n" },
		{ "address library of another version",
			[&](const e2e::GameFolder& g) { library_without(g, al::Damage::version_mismatch, false); },
			"[FAIL] Address library: " + addrlib
				+ " is for game version 1.10.32.1\n"
				  "       Fix: install the address library for 1.10.32.0 (Steam) into Data\\SFSE\\Plugins\n" },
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
			"       Fix: install the script extender into the game folder and start the game through "
			"sfse_loader.exe\n" },
		{ "a bad INI value",
			[](const e2e::GameFolder& g) {
				g.write("Data/SFSE/Plugins/Orvelline.ini", "[General]\r\nbNoFastTravelInInteriors = yes\r\n");
			},
			"[FAIL] Settings: DKU_C: Parser#0: Invalid bool input\n"
			"       Value type mismatch!\n"
			"       File: Data\\SFSE\\Plugins\\Orvelline.ini\n"
			"       Key: bNoFastTravelInInteriors, Expected: Boolean, Value: yes\n"
			"       Fix: correct the value in Orvelline.ini (true or false); in the game, No plays on with the value "
			"shown below\n" },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		expect_check(std::string("check_broken_") + std::to_string(&c - cases), c.breakage, c.line, false);
	}
}

TEST(InstallationCheck, ALibraryThatHoldsAnIdTwiceFails)
{
	namespace al = standin::addrlib;
	for (const bool shuffled : { false, true }) {
		SCOPED_TRACE(shuffled ? "out of order" : "in order");
		const auto game = installed("check_twice");
		al::Library library;
		library.entries = al::filler_entries(100);
		for (const auto id : plugin::game_ids) {
			library.entries.push_back({ id, 0x1000 });
			library.entries.push_back({ id, 0x2000 });
		}
		std::sort(library.entries.begin(), library.entries.end(), [](auto& a, auto& b) { return a.id < b.id; });
		library.shuffled = shuffled;
		al::write_file(game.root() / addrlib, al::library_bytes(library));
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 1u) << run.out;
		EXPECT_TRUE(std::regex_search(run.out,
			std::regex(
				R"(\[FAIL\] Address library: Address library file is damaged: it holds the id 153381 more than )"
				R"(once: \n       [^\n]*\\Data\\SFSE\\Plugins\\versionlib-1-10-32-0\.bin\n       Please install )"
				R"(the address library again\.\n       Fix: download the address library again\n\[OK\]   Settings)")))
			<< run.out;
	}
}

// The call sites and the library's format: what the check tells of a game version whose code
// differs from the one Orvelline is built for.

TEST(InstallationCheck, OnEachGameVersionSaysWhetherTheScriptExtenderLoadsThePlugIn)
{
	struct Case
	{
		const char* version;
		bool move_site = false;  // the first call site's function lies 16 bytes further on
		std::string lines;
		bool passes = false;
	};
	// Every line from the game's to the settings': the one fault is told once, on the game line.
	const auto refused = [](const std::string& version) {
		return "[FAIL] Game: Starfield.exe " + version
			+ ": the script extender's build for this version does not load Orvelline and lists it as "
			  "incompatible in sfse.txt; Orvelline runs on game versions 1.8.86.0 up to the last version before "
			  "1.14.70.0\n"
			  "       Fix: remove Orvelline (Data\\SFSE\\Plugins\\Orvelline.dll), or play a game version from "
			  "1.8.86.0 up to the last version before 1.14.70.0\n"
			+ steam_installation + "[INFO] Address library: not checked: on game version " + version
			+ " nothing of Orvelline runs\n"
			  "[INFO] Call sites: not checked: on game version "
			+ version + " nothing of Orvelline runs\n[OK]   Settings: ";
	};
	const auto runs = [](const std::string& version) {
		return "[OK]   Game: Starfield.exe " + version
			+ "; Orvelline is built for 1.10.32.0, so its call sites below decide\n" + steam_installation
			+ "[OK]   Address library: Data\\SFSE\\Plugins\\versionlib-"
			+ std::regex_replace(version, std::regex("\\."), "-")
			+ ".bin, 1004 addresses\n"
			  "[OK]   Address library: holds every address Orvelline needs\n";
	};
	const std::string sites = "[OK]   Call site 1 (ID 153381 + 0xC3): a call into the game's code\n"
							  "[OK]   Call site 2 (ID 153382 + 0xB1): a call into the game's code\n";
	const Case cases[] = {
		{ .version = "1.8.83.0", .lines = refused("1.8.83.0") },
		{ .version = "1.10.31.0", .lines = runs("1.10.31.0") + sites, .passes = true },
		{ .version = "1.10.32.0", .lines = expected_good(""), .passes = true },
		{ .version = "1.11.36.0", .lines = runs("1.11.36.0") + sites, .passes = true },
		{ .version = "1.11.36.0",
			.move_site = true,
			.lines = runs("1.11.36.0") + "[FAIL] Call site 1 (ID 153381 + 0xC3): at 0x" },
		{ .version = "1.14.74.0", .lines = refused("1.14.74.0") },
		{ .version = "1.15.222.0", .lines = refused("1.15.222.0") },
		{ .version = "1.16.244.0", .lines = refused("1.16.244.0") },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.version);
		const auto game = installed(std::string("check_version_") + std::to_string(&c - cases));
		if (c.move_site) {
			const auto moved = game.run({ "--addrlib", "good", "--move-site", "1:-16" });
			ASSERT_EQ(moved.exit_code, 0u) << moved.out;
		}
		if (c.version != std::string("1.10.32.0"))
			set_game_version(game, c.version);
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, c.passes ? 0u : 1u) << run.out;
		EXPECT_NE(run.out.find(c.lines), std::string::npos) << run.out;
	}
}

TEST(InstallationCheck, ASiteWhoseFileHoldsNoCallFailsWithTheAddressThePluginNames)
{
	const auto game = installed("check_site");
	// The library of a game version whose first function lies 16 bytes further on: the site's
	// offset then falls among the function's padding.
	const auto moved = game.run({ "--addrlib", "good", "--move-site", "1:-16", "--send", "0" });
	ASSERT_EQ(moved.exit_code, 0u) << moved.out;
	std::smatch logged;
	const auto log = e2e::read_file(e2e::log_path());
	ASSERT_TRUE(std::regex_search(log, logged, std::regex(R"(failed to patch the call at (0x[0-9A-F]+): )"))) << log;

	const auto run = run_check(game);
	EXPECT_EQ(run.exit_code, 1u) << run.out;
	EXPECT_NE(run.out.find("[FAIL] Call site 1 (ID 153381 + 0xC3): at " + logged[1].str()
				  + ": 90 90 90 90 90, which is no call; this game version's code differs here: that check will "
					"stay unrestricted\n"
					"       Fix: nothing stops the game; to have that check restricted, play game version "
					"1.10.32.0\n"
					"[OK]   Call site 2 (ID 153382 + 0xB1): a call into the game's code\n"),
		std::string::npos)
		<< run.out;
}

TEST(InstallationCheck, ALibraryOfAnotherFormatIsNamedWithItsNumber)
{
	const auto format_5 = [](const e2e::GameFolder& game) {
		standin::addrlib::Header header;
		header.format = 5;
		game.write(addrlib, standin::addrlib::header_bytes(header));
	};
	expect_check("check_format_5", format_5,
		"[FAIL] Address library: " + addrlib
			+ " has format 5: it is made for another game version, and its IDs are not the ones this plug-in "
			  "uses\n"
			  "       Fix: install the address library for 1.10.32.0 (Steam) into Data\\SFSE\\Plugins\n"
			  "[OK]   Settings: ",
		false);
}

TEST(InstallationCheck, AGameExecutableItCannotReadIsNoFault)
{
	const auto game = installed("check_unreadable");
	// Held open without sharing, as a Microsoft Store installation may keep it from other programs.
	const win::unique_file held(::CreateFileW((game.root() / "Starfield.exe").c_str(), GENERIC_READ, 0, nullptr,
		OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
	ASSERT_TRUE(held);
	const auto run = run_check(game);
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	EXPECT_TRUE(run.out.starts_with(
		"[INFO] Game: Starfield.exe cannot be read here (a Microsoft Store installation may not allow it); the "
		"plug-in reads its version and tests each call site itself when the game starts\n"
		"[INFO] Address library: which file the plug-in needs depends on the game's version, which the check "
		"cannot read\n"
		"[OK]   Platform: "))
		<< run.out;
	EXPECT_TRUE(run.out.ends_with("Nothing that the check could see stands in Orvelline's way; the lines marked "
								  "[INFO] say what it could not check.\n"))
		<< run.out;
}

namespace
{
	// A section of Starfield.exe as its header gives it.
	struct Section
	{
		std::size_t header;  // where its header lies in the file
		std::uint32_t virtual_address, raw_position;
	};

	std::uint32_t u32_at(const std::string& bytes, std::size_t at)
	{
		std::uint32_t value = 0;
		std::memcpy(&value, bytes.data() + at, sizeof value);
		return value;
	}

	Section section_of(const std::string& exe, std::string_view name)
	{
		const auto nt = u32_at(exe, 0x3C);
		const auto table = nt + 0x18 + (u32_at(exe, nt + 0x14) & 0xFFFF);
		for (std::size_t i = 0; i < (u32_at(exe, nt + 4) >> 16); ++i) {
			const auto at = table + i * 40;
			if (exe.compare(at, name.size() + 1, std::string(name) + '\0') == 0)
				return { at, u32_at(exe, at + 12), u32_at(exe, at + 20) };
		}
		ADD_FAILURE() << "no section " << name;
		return {};
	}
}

// As a download cut short leaves it, when the headers and the version resource are whole: the
// sections place the code, or part of a site, beyond the file's end.
TEST(InstallationCheck, AGameExecutableCutShortIsNoFaultOfTheCode)
{
	const auto game = installed("check_cut");
	const auto exe = game.read("Starfield.exe");
	const auto code = section_of(exe, ".text");
	// Where site 1 lies in the code, from its function's offset that the game prints.
	const auto printed = game.run({ "--offsets" });
	const auto line = printed.lines_starting("addrlib: id " + std::to_string(plugin::call_sites[0].function_id) + " ");
	ASSERT_EQ(line.size(), 1u) << printed.out;
	const auto site_1 = std::stoull(line[0].substr(line[0].find("0x") + 2), nullptr, 16) + plugin::call_sites[0].offset
		- code.virtual_address;
	const struct
	{
		const char* name;
		std::uint32_t code_position;  // in the file, where the code section's header places it
	} rows[] = {
		{ .name = "the code section past the end", .code_position = static_cast<std::uint32_t>(exe.size()) },
		{ .name = "the file ends after four bytes of site 1",
			.code_position = static_cast<std::uint32_t>(exe.size() - site_1 - 4) },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		auto cut = exe;
		std::memcpy(cut.data() + code.header + 20, &row.code_position, sizeof row.code_position);
		game.write("Starfield.exe", cut);
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 0u) << run.out;
		EXPECT_TRUE(std::regex_search(run.out,
			std::regex(R"(\[INFO\] Call site 1 \(ID 153381 \+ 0xC3\): the site at 0x[0-9A-F]+ lies beyond the end of )"
					   R"(Starfield\.exe: the file is incomplete, so the call sites cannot be checked on disk; the )"
					   R"(plug-in tests them itself when the game starts\n)")))
			<< run.out;
		EXPECT_EQ(run.out.find("[FAIL]"), std::string::npos) << run.out;
		EXPECT_TRUE(run.out.ends_with("the lines marked [INFO] say what it could not check.\n")) << run.out;
	}
}

TEST(InstallationCheck, OutsideAGameFolderSaysWhereItLookedAndHowToRunIt)
{
	namespace fs = std::filesystem;
	struct Case
	{
		const char* name;
		// Below the test's folder: where the check sits, and where it is started from.
		std::string check_in;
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
		const e2e::GameFolder folder(std::string("check_no_game_") + std::to_string(&c - cases));
		const auto check_in = folder.root() / c.check_in;
		fs::create_directories(check_in);
		fs::create_directories(folder.root() / c.run_from);
		fs::copy_file(e2e::bin_folder() / "orvelline-check.exe", check_in / "orvelline-check.exe");

		auto run = folder.run({}, (check_in / "orvelline-check.exe").string(), c.run_from);
		std::erase(run.out, '\r');
		EXPECT_EQ(run.exit_code, 1u);
		EXPECT_EQ(run.out,
			"[FAIL] Game: no Starfield.exe where the check looked:\n       " + (folder.root() / c.run_from).string()
				+ " (the folder the check runs from)\n       "
				+ check_in.parent_path().parent_path().parent_path().string()
				+ " (three folders above the check's folder)\n"
				  "       Fix: run the check from the game folder, the one that holds Starfield.exe; with a mod "
				  "manager, add it to the manager as an executable that starts in the game folder\n"
				  "Nothing else was checked: the check needs the game folder.\n");
	}
}

TEST(InstallationCheck, WarnsOfWhatNeedNotStopThePlugInWithoutFailing)
{
	namespace fs = std::filesystem;
	// Where some guides send players; emptied after each case so that no other run finds
	// anything there.
	const auto documents_data = e2e::game_documents_folder() / "Data";
	const auto documents_plugins = documents_data / "SFSE" / "Plugins";
	struct Cleanup
	{
		fs::path folder;
		~Cleanup() { fs::remove_all(folder); }
	};
	const auto stray = [&](const char* file) {
		return [&, file](const e2e::GameFolder&) {
			fs::create_directories(documents_plugins);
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
				  "       Fix: delete it there and make your edits in the settings file named below\n" },
		// The Store's community builds of the script extender need not start through the loader.
		{ .name = "the Microsoft Store without the loader",
			.setup =
				[](const e2e::GameFolder& g) {
					fs::remove(g.root() / "steam_api64.dll");
					fs::remove(g.root() / "sfse_loader.exe");
					fs::copy_file(g.root() / addrlib, g.root() / "Data\\SFSE\\Plugins\\versionlib-1-10-32-0-1.bin");
				},
			.lines = "[OK]   Platform: Microsoft Store (no steam_api64.dll beside the game)\n"
					 "[WARN] Script extender: no sfse_loader.exe in the game folder\n"
					 "       Fix: install the script extender into the game folder and start the game through "
					 "sfse_loader.exe\n" },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const Cleanup cleanup{ documents_data };
		expect_check(std::string("check_warn_") + std::to_string(&c - cases), c.setup, c.lines, true);
	}
}

// Every other run has no console, and its output ends with the closing line.
TEST(InstallationCheck, WaitsForEnterInAConsoleOfItsOwn)
{
	const auto game = installed("check_own_console");
	auto run = game.run_in_own_console("orvelline-check.exe");
	std::erase(run.out, '\r');
	EXPECT_FALSE(run.timed_out);
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	EXPECT_TRUE(run.out.ends_with("Orvelline will load and act as configured.\nPress Enter to close this window.\n"))
		<< run.out;
}
