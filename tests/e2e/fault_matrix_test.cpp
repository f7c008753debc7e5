// Every way a stand-in game and host can stop or warn the plug-in, each with its exit code and
// its exact log line; then a collection of odd and broken INI files, none of which may crash
// the game, end it without a report, or change the file.

#include "addrlib_messages.h"
#include "game_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace
{
	constexpr std::uint32_t fatal_exit = 1;
	constexpr std::uint32_t chose_exit = 0x4641494C;

	std::string escape_regex(std::string_view text)
	{
		static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
		return std::regex_replace(std::string(text), special, R"(\$&)");
	}

	// One log entry: "[date time][level](file:line) message", the message possibly over
	// several lines; the message given as a regex.
	std::string entry_re(std::string_view level, std::string_view file, std::string_view message)
	{
		return R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]\[)" + std::string(level) + R"(\]\()" + escape_regex(file)
			+ R"(:\d+\) )" + std::string(message) + "\r\n";
	}

	std::string entry(std::string_view level, std::string_view file, std::string_view message)
	{
		return entry_re(level, file, escape_regex(message));
	}

	const std::string addrlib_path_tail = "Data\\SFSE\\Plugins\\versionlib-1-10-32-0.bin";

	struct Stop
	{
		const char* name;
		std::vector<std::string> args;
		std::uint32_t exit_code;
		std::string log_pattern;  // a regex searched in the log, or in standard output when `on_stdout`
		std::string ini = {};     // written before the run when not empty; `folder` puts a folder there
		std::string exe = "standin-game.exe";
		bool on_stdout = false;
		bool elsewhere = false;  // the plug-in loaded from the game folder, with no Data\SFSE\Plugins
	};

	const std::string folder = "<folder>";

	void walk(const std::vector<Stop>& stops)
	{
		for (const auto& stop : stops) {
			SCOPED_TRACE(stop.name);
			const e2e::GameFolder game(std::string("fault_") + std::to_string(&stop - stops.data()));
			std::vector<std::string> args = stop.args;
			if (stop.elsewhere) {
				std::filesystem::rename(game.plugins() / "Orvelline.dll", game.root() / "Orvelline.dll");
				std::filesystem::remove_all(game.root() / "Data");
				args.insert(args.end(), { "--dll", "Orvelline.dll", "--addrlib", "none" });
			}
			if (stop.ini == folder)
				std::filesystem::create_directories(game.ini_path());
			else if (!stop.ini.empty())
				game.write("Data/SFSE/Plugins/Orvelline.ini", stop.ini);
			std::filesystem::remove(e2e::log_path());
			const auto run = game.run(args, stop.exe);
			EXPECT_EQ(run.exit_code, stop.exit_code) << run.out;
			const auto seen = stop.on_stdout ? run.out : e2e::read_file(e2e::log_path());
			EXPECT_TRUE(std::regex_search(seen, std::regex(stop.log_pattern))) << stop.log_pattern << "\n" << seen;
			if (stop.exit_code == 0) {
				EXPECT_TRUE(run.has_line("load true")) << run.out;
			}
		}
	}

	const std::string bad_bool = "[General]\r\nbNoFastTravelInInteriors = maybe\r\n";
	const std::string mismatch
		= "DKU_C: Parser#0: Invalid bool input\nValue type mismatch!\nFile: Data\\SFSE\\Plugins\\Orvelline.ini\n"
		  "Key: bNoFastTravelInInteriors, Expected: Boolean, Value: maybe";
}

TEST(FaultMatrix, LoadAndSettingsStopsAndWarnings)
{
	const std::string loading_failed
		= "DKU_C: Parser#0: Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini\nPermission denied";
	const std::string writing_failed = "DKU_C: Parser#0: Writing file failed!\nNo such file or directory";
	walk({
		{ "null load interface", { "--null-load" }, fatal_exit,
			R"(\[critical\] \[API\.cpp:\d+\] interface is null\r?\n)", {}, "standin-game.exe", true },
		{ "game without a product version", {}, fatal_exit,
			R"(\[critical\] \[Module\.cpp:\d+\] failed to initializing module info: the executable has no product version)",
			{}, "standin-game-noversion.exe", true },
		{ "out-of-date messaging interface", { "--iface-version", "1=2" }, 0,
			R"(\[warning\] \[API\.h:\d+\] interface definition is out of date)", {}, "standin-game.exe", true },
		{ "listener refused", { "--refuse-listener" }, 0,
			entry("error", "Interfaces.cpp", "Failed to register messaging listener for SFSE") },
		{ "no messaging interface", { "--withhold", "1" }, 0,
			entry("error", "Interfaces.cpp",
				"Failed to register messaging listener for SFSE: the host offers no messaging interface") },
		{ "bad value answered No", { "--answer", "no" }, 0, entry("critical", "ini.cpp", mismatch), bad_bool },
		{ "bad value answered Yes", { "--answer", "yes" }, chose_exit, entry("critical", "ini.cpp", mismatch),
			bad_bool },
		{ "file unreadable answered No", { "--answer", "no" }, 0, entry("critical", "ini.cpp", loading_failed),
			folder },
		{ "file unreadable answered Yes", { "--answer", "yes" }, chose_exit,
			entry("critical", "ini.cpp", loading_failed), folder },
		{ "file unwritable answered No", { "--answer", "no" }, 0, entry("critical", "ini.cpp", writing_failed), {},
			"standin-game.exe", false, true },
		{ "file unwritable answered Yes", { "--answer", "yes" }, chose_exit,
			entry("critical", "ini.cpp", writing_failed), {}, "standin-game.exe", false, true },
	});
}

TEST(FaultMatrix, AddressLibraryAndTrampolineStops)
{
	const std::string missing_id = e2e::missing_id_message(153381);
	// Messages that name the file by its full path, which differs between machines.
	const std::string any_folder = R"([^\r\n]*\\)" + escape_regex(addrlib_path_tail);
	auto locate_re = escape_regex(e2e::locate_message("<path>"));
	locate_re.replace(locate_re.find("<path>"), 6, any_folder);
	const std::string locate = entry_re("critical", "ID.cpp", locate_re);
	const std::vector<std::string> install = { "--send", "0" };
	const auto with = [&](std::vector<std::string> args) {
		args.insert(args.end(), install.begin(), install.end());
		return args;
	};
	walk({
		{ "address library missing", with({ "--addrlib", "none" }), fatal_exit,
			entry_re("critical", "ID.cpp", "Failed to find address library file: \n" + any_folder) },
		{ "address library held open", with({ "--lock-addrlib" }), fatal_exit,
			entry("critical", "ID.cpp", "failed to open address library file") },
		{ "wrong format", with({ "--addrlib", "wrong-format" }), fatal_exit,
			entry("critical", "ID.cpp", e2e::format_message(1)) },
		{ "version mismatch", with({ "--addrlib", "version-mismatch" }), fatal_exit,
			entry("critical", "ID.cpp", e2e::mismatch_message()) },
		{ "short header", with({ "--addrlib", "short-header" }), fatal_exit, locate },
		{ "short record", with({ "--addrlib", "short-record" }), fatal_exit, locate },
		{ "name length near 4 GiB", with({ "--addrlib", "huge-name-length" }), fatal_exit, locate },
		{ "ID encoding 8", with({ "--addrlib", "id-encoding-8" }), fatal_exit,
			entry("critical", "ID.cpp", "unhandled type") },
		{ "no records", with({ "--addrlib", "address-count-0" }), fatal_exit,
			entry("critical", "ID.cpp", "failed to create shared mapping") },
		{ "scaled records without a pointer size", with({ "--addrlib", "pointer-size-0" }), fatal_exit,
			entry_re("critical", "ID.cpp", e2e::pointer_size_message(any_folder)) },
		{ "an ID missing", with({ "--omit-id", "153381" }), fatal_exit, entry("critical", "ID.cpp", missing_id) },
		{ "no memory near the game's code", { "--withhold", "2", "--fill-near-code" }, fatal_exit,
			entry("critical", "Trampoline.cpp", "failed to create trampoline") },
		{ "the host's block out of reach", with({ "--far-block" }), fatal_exit,
			entry("critical", "Trampoline.cpp", "displacement is out of range") },
		{ "a call site the system will not unprotect", with({ "--refuse-protect", "1" }), 0,
			entry_re("error", "Trampoline.cpp",
				"failed to patch the call at 0x[0-9A-F]+: VirtualProtect failed with code: 0x[0-9A-F]{8}") },
	});
}

// Odd and broken settings files: none may crash or hang the game, end it without a report, or
// change the file. Boxes fail here as without a display, which plays on as No would.
TEST(FaultMatrix, OddSettingsFilesNeverCrashOrChange)
{
	std::mt19937_64 random(11);
	const auto noise = [&](std::size_t n) {
		std::string bytes(n, '\0');
		for (auto& b : bytes)
			b = static_cast<char>(random());
		return bytes;
	};
	const auto repeat = [](std::string_view piece, std::size_t times) {
		std::string out;
		out.reserve(piece.size() * times);
		for (std::size_t i = 0; i < times; ++i)
			out += piece;
		return out;
	};
	std::string all_bytes;
	for (int b = 1; b < 256; ++b)
		all_bytes += static_cast<char>(b);
	std::string many_keys = "[General]\r\n";
	for (int i = 0; many_keys.size() < (1u << 20); ++i)
		many_keys += "sKey" + std::to_string(i) + " = value " + std::to_string(i) + "\r\n";
	std::string many_sections;
	for (int i = 0; i < 500; ++i)
		many_sections += "[S" + std::to_string(i) + "]\nbNoFastTravelOutsideShip = nope" + std::to_string(i) + "\n";
	using namespace std::string_literals;

	const std::vector<std::pair<const char*, std::string>> files = {
		{ "noise, 4 KiB", noise(4096) },
		{ "noise, 64 KiB", noise(65536) },
		{ "noise after a good header", "[General]\r\n" + noise(2048) },
		{ "one line of a megabyte", std::string(1 << 20, 'a') },
		{ "a value of a megabyte", "[General]\nbNoFastTravelInInteriors = " + std::string(1 << 20, 't') + "\n" },
		{ "a key name of 64 KiB", "[General]\n" + std::string(65536, 'k') + " = true\n" },
		{ "a megabyte of keys", many_keys },
		{ "a megabyte of section headers", repeat("[Section]\r\n", 95000) },
		{ "500 sections with a bad value each", many_sections },
		{ "ten thousand copies of one key",
			repeat("bNoFastTravelInInteriors = true\nbNoFastTravelInInteriors = 0\n", 5000) },
		{ "NUL bytes only", std::string(1000, '\0') },
		{ "a NUL inside a value", "[General]\nbNoFastTravelInInteriors = tr\0ue\n"s },
		{ "a NUL before the first header", "\0[General]\nbNoFastTravelInInteriors = true\n"s },
		{ "lone CR line ends", "[General]\rbNoFastTravelInInteriors = true\rbNoFastTravelOutsideShip = 1\r" },
		{ "LF line ends", "[General]\nbNoFastTravelInInteriors = true\n" },
		{ "mixed line ends", "[General]\r\nbNoFastTravelInInteriors = true\rbNoFastTravelOutsideShip = 0\n\n\r\r\n" },
		{ "invalid UTF-8 in a value", "[General]\nbNoFastTravelInInteriors = \xC3\x28\xFF\n" },
		{ "invalid UTF-8 in a key and a section", "[\xE2\x82]\n\xF0\x28\x8C\x28 = true\n" },
		{ "a byte-order mark alone", "\xEF\xBB\xBF" },
		{ "two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[General]\nbNoFastTravelInInteriors = true\n" },
		{ "UTF-16 LE", "\xFF\xFE[\0G\0e\0n\0]\0\r\0\n\0"s },
		{ "UTF-16 BE", "\xFE\xFF\0[\0G\0e\0n\0]\0\r\0\n"s },
		{ "every byte but NUL", all_bytes },
		{ "control characters around a key", "\x01\x02[General]\x1A\n\x7F bNoFastTravelInInteriors = true \x1B\n" },
		{ "only comments", "; one\n# two\n;[General]\n;bNoFastTravelInInteriors = true\n" },
		{ "only white space", " \t \r\n\t\n   \n" },
		{ "an unterminated section header", "[General\nbNoFastTravelInInteriors = true\n" },
		{ "an empty section name", "[]\nbNoFastTravelInInteriors = true\n" },
		{ "nested brackets", std::string(5000, '[') + std::string(5000, ']') + "\n" },
		{ "an equals sign alone", "=\n= true\n==\n" },
		{ "a key without an equals sign", "[General]\nbNoFastTravelInInteriors\n" },
		{ "a quoted value", "[General]\nbNoFastTravelInInteriors = \"true\"\n" },
		{ "a comment after the value", "[General]\nbNoFastTravelInInteriors = true ; yes please\n" },
		{ "a multi-line value marker", "[General]\nbNoFastTravelInInteriors = <<<END\ntrue\nEND\n" },
		{ "one bracket", "[" },
		{ "one equals sign", "=" },
		{ "a key with a space inside", "[General]\nbNoFastTravel InInteriors = true\n" },
	};
	const e2e::GameFolder game("fault_odd_ini");
	for (const auto& [name, bytes] : files) {
		SCOPED_TRACE(name);
		game.write(game.ini_path(), bytes);
		const auto run = game.run({});
		EXPECT_FALSE(run.timed_out);
		EXPECT_EQ(run.exit_code, 0u) << run.out.substr(0, 2000);
		EXPECT_TRUE(run.has_line("load true"));
		EXPECT_TRUE(game.read(game.ini_path()) == bytes) << "the file changed";
	}
}
