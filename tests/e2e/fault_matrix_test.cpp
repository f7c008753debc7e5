// Every way a stand-in game and host can stop or warn the plug-in, each with its exit code and
// its exact log line; then a collection of odd and broken INI files, none of which may crash
// the game, end it without a report, or change the file.

#include "addrlib_messages.h"
#include "orvelline/names.h"
#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace
{
	// Expected by the rows where the plug-in ends the game on its own. Those rows pass no
	// "--answer", so no choice of the player comes into it.
	constexpr std::uint32_t fatal_exit = 1;
	// Expected by the rows that answer the warning box with Yes. The same faults answered with No
	// expect 0 and a finished load.
	constexpr std::uint32_t chose_exit = 0x4641494C;

	std::string escape_regex(std::string_view text)
	{
		static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
		// In the replacement, "$&" stands for the matched character, so each special character
		// gets one backslash before it: "ini.cpp" becomes "ini\.cpp". Line breaks are not special
		// here and pass through as they are.
		return std::regex_replace(std::string(text), special, R"(\$&)");
	}

	// One log entry: "[date time][level](file:line) message", the message possibly over
	// several lines; the message given as a regex.
	std::string entry_re(std::string_view level, std::string_view file, std::string_view message)
	{
		// The CR LF stands directly after the message, so the message must be complete. The
		// listener row's "...messaging listener for SFSE" therefore does not match the longer
		// entry that goes on with ": the host offers no messaging interface". The file name is
		// escaped here, so callers pass it plain; the message goes in as a pattern.
		return R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]\[)" + std::string(level) + R"(\]\()" + escape_regex(file)
			+ R"(:\d+\) )" + std::string(message) + "\r\n";
	}

	std::string entry(std::string_view level, std::string_view file, std::string_view message)
	{
		// For a message known word for word. Only the message is escaped here, since entry_re
		// escapes the file name itself and a second pass would spoil it.
		return entry_re(level, file, escape_regex(message));
	}

	// Plain text with backslashes and dots in it, so it has to go through escape_regex before it
	// joins a pattern.
	const std::string addrlib_path_tail = std::string(orvelline::names::plugins_folder) + "\\versionlib-"
		+ std::string(orvelline::names::game_version_dashed) + ".bin";

	// One row of a table that walk plays. The rows use designated initializers, which must follow
	// the order of these fields, so moving a field breaks the rows that name it. Fields with a
	// default may be left out.
	struct Stop
	{
		const char* name;
		std::vector<std::string> args;
		std::uint32_t exit_code;
		std::string log_pattern;  // a regex searched in the log, or in standard output when `on_stdout`
		std::string ini = {};     // written before the run when not empty; `folder` puts a folder there
		std::string exe = "standin-game.exe";
		// These rows write their patterns by hand: a line on standard output looks like
		// "[critical] [API.cpp:12] text", with no date and with a space between the brackets, so
		// entry and entry_re do not fit it.
		bool on_stdout = false;
		bool elsewhere = false;  // the plug-in loaded from the game folder, with no Data\SFSE\Plugins
	};

	// A marker that walk compares with a row's ini. It is not written to disk as text.
	const std::string folder = "<folder>";

	// Plays each row in a game folder of its own: sets up the files, runs the game, then checks
	// the exit code, the expected message and, where the game should go on, the finished load.
	void walk(const std::vector<Stop>& stops)
	{
		for (const auto& stop : stops) {
			SCOPED_TRACE(stop.name);
			// The row's index is its address minus that of the first element, so the third row
			// gets "fault_2". This works only while the loop variable is a reference into the
			// vector; a copy would have an unrelated address.
			const e2e::GameFolder game(std::string("fault_") + std::to_string(&stop - stops.data()));
			std::vector<std::string> args = stop.args;
			if (stop.elsewhere) {
				// The DLL has to move out before Data is deleted, or it would be deleted with it.
				// The arguments added below then point the game at the new place and ask for no
				// address library, whose folder is gone.
				std::filesystem::rename(game.plugins() / "Orvelline.dll", game.root() / "Orvelline.dll");
				std::filesystem::remove_all(game.root() / "Data");
				args.insert(args.end(), { "--dll", "Orvelline.dll", "--addrlib", "none" });
			}
			// The marker is tested first because it is not empty either, and the next branch would
			// write it as a file's text. A row with an empty ini starts with no settings file.
			if (stop.ini == folder)
				std::filesystem::create_directories(game.ini_path());
			else if (!stop.ini.empty())
				game.write("Data/SFSE/Plugins/Orvelline.ini", stop.ini);
			// The log does not lie in the row's own folder, so the last run's entries could still
			// be there. The No and Yes rows of one fault look for the same entry, and a leftover
			// one would let the second pass without logging anything.
			std::filesystem::remove(e2e::log_path());
			const auto run = game.run(args, stop.exe);
			const e2e::ShownOnFailure shown(run);
			EXPECT_EQ(run.exit_code, stop.exit_code);
			const auto seen = stop.on_stdout ? run.out : e2e::read_file(e2e::log_path());
			// A search, not a full match: other entries may stand before and after the expected
			// one.
			EXPECT_TRUE(std::regex_search(seen, std::regex(stop.log_pattern))) << stop.log_pattern << "\n" << seen;
			// A game that runs to its end must also have loaded the plug-in. For the other exit
			// codes nothing is asked about this line.
			if (stop.exit_code == 0) {
				EXPECT_TRUE(run.has_line("load true"));
			}
		}
	}

	// The value "maybe" comes back at the end of the mismatch text below, so the two change
	// together.
	const std::string bad_bool = "[General]\r\nbNoFastTravelInInteriors = maybe\r\n";
	const std::string mismatch
		= "DKU_C: Parser#0: Invalid bool input\nValue type mismatch!\nFile: Data\\SFSE\\Plugins\\Orvelline.ini\n"
		  "Key: bNoFastTravelInInteriors, Expected: Boolean, Value: maybe";
}

TEST(FaultMatrix, LoadAndSettingsStopsAndWarnings)
{
	// Expected when a folder stands at the settings file's path. The last line is the system's
	// reason, and entry wants it to end the message.
	const std::string loading_failed
		= "DKU_C: Parser#0: Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini\nPermission denied";
	const std::string writing_failed = "DKU_C: Parser#0: Writing file failed!\nNo such file or directory";
	// The rows with a box come in pairs that differ only in the answer and the exit code. Both
	// expect the same log entry, so the report must be in the log whatever the player chooses.
	walk({
		{ .name = "null load interface",
			.args = { "--null-load" },
			.exit_code = fatal_exit,
			.log_pattern = R"(\[critical\] \[API\.cpp:\d+\] interface is null\r?\n)",
			.on_stdout = true },
		{ .name = "game without a product version",
			.args = {},
			.exit_code = fatal_exit,
			.log_pattern
			= R"(\[critical\] \[Module\.cpp:\d+\] failed to initializing module info: the executable has no product version)",
			.exe = "standin-game-noversion.exe",
			.on_stdout = true },
		{ .name = "out-of-date messaging interface",
			.args = { "--iface-version", "1=2" },
			.exit_code = 0,
			.log_pattern = R"(\[warning\] \[API\.h:\d+\] interface definition is out of date)",
			.on_stdout = true },
		{ .name = "listener refused",
			.args = { "--refuse-listener" },
			.exit_code = 0,
			.log_pattern = entry("error", "Interfaces.cpp", "Failed to register messaging listener for SFSE") },
		{ .name = "no messaging interface",
			.args = { "--withhold", "1" },
			.exit_code = 0,
			.log_pattern = entry("error", "Interfaces.cpp",
				"Failed to register messaging listener for SFSE: the host offers no messaging interface") },
		{ .name = "bad value answered No",
			.args = { "--answer", "no" },
			.exit_code = 0,
			.log_pattern = entry("critical", "ini.cpp", mismatch),
			.ini = bad_bool },
		{ .name = "bad value answered Yes",
			.args = { "--answer", "yes" },
			.exit_code = chose_exit,
			.log_pattern = entry("critical", "ini.cpp", mismatch),
			.ini = bad_bool },
		{ .name = "file unreadable answered No",
			.args = { "--answer", "no" },
			.exit_code = 0,
			.log_pattern = entry("critical", "ini.cpp", loading_failed),
			.ini = folder },
		{ .name = "file unreadable answered Yes",
			.args = { "--answer", "yes" },
			.exit_code = chose_exit,
			.log_pattern = entry("critical", "ini.cpp", loading_failed),
			.ini = folder },
		{ .name = "file unwritable answered No",
			.args = { "--answer", "no" },
			.exit_code = 0,
			.log_pattern = entry("critical", "ini.cpp", writing_failed),
			.elsewhere = true },
		{ .name = "file unwritable answered Yes",
			.args = { "--answer", "yes" },
			.exit_code = chose_exit,
			.log_pattern = entry("critical", "ini.cpp", writing_failed),
			.elsewhere = true },
	});
}

TEST(FaultMatrix, AddressLibraryAndTrampolineStops)
{
	// The same number as in the "--omit-id" row below: the ID taken out of the library is the one
	// the message must name.
	const std::string missing_id = e2e::missing_id_message(153381);
	// Messages that name the file by its full path, which differs between machines.
	const std::string any_folder = R"([^\r\n]*\\)" + escape_regex(addrlib_path_tail);
	auto locate_re = escape_regex(e2e::locate_message("<path>"));
	// The text is escaped with a placeholder in it, and only then does the folder pattern take its
	// place; escaped afterwards, the pattern would match only itself. The placeholder holds no
	// special character, so it survives the escaping, and 6 is its length. If it were not found,
	// replace would throw std::out_of_range.
	locate_re.replace(locate_re.find("<path>"), 6, any_folder);
	const std::string locate = entry_re("critical", "ID.cpp", locate_re);
	const std::vector<std::string> install = { "--send", "0" };
	// Takes the row's arguments by value and adds the message to the copy: "--addrlib none"
	// becomes "--addrlib none --send 0". The row without memory near the code does not use it, so
	// its stop must come without that message.
	const auto with = [&](std::vector<std::string> args) {
		args.insert(args.end(), install.begin(), install.end());
		return args;
	};
	// The short header, the short record and the huge name length share one expected message. The
	// last row is the only one that plays on: a refused call site is logged as an error, and its
	// pattern leaves the address, the code and the system's wording open.
	walk({
		{ .name = "address library missing",
			.args = with({ "--addrlib", "none" }),
			.exit_code = fatal_exit,
			.log_pattern = entry_re("critical", "ID.cpp", "Failed to find address library file: \n" + any_folder) },
		{ .name = "address library held open",
			.args = with({ "--lock-addrlib" }),
			.exit_code = fatal_exit,
			.log_pattern = entry("critical", "ID.cpp", "failed to open address library file") },
		{ .name = "wrong format",
			.args = with({ "--addrlib", "wrong-format" }),
			.exit_code = fatal_exit,
			.log_pattern = entry("critical", "ID.cpp", e2e::format_message(1)) },
		{ .name = "version mismatch",
			.args = with({ "--addrlib", "version-mismatch" }),
			.exit_code = fatal_exit,
			.log_pattern = entry("critical", "ID.cpp", e2e::mismatch_message()) },
		{ .name = "short header",
			.args = with({ "--addrlib", "short-header" }),
			.exit_code = fatal_exit,
			.log_pattern = locate },
		{ .name = "short record",
			.args = with({ "--addrlib", "short-record" }),
			.exit_code = fatal_exit,
			.log_pattern = locate },
		{ .name = "name length near 4 GiB",
			.args = with({ "--addrlib", "huge-name-length" }),
			.exit_code = fatal_exit,
			.log_pattern = locate },
		{ .name = "ID encoding 8",
			.args = with({ "--addrlib", "id-encoding-8" }),
			.exit_code = fatal_exit,
			.log_pattern = entry("critical", "ID.cpp", "unhandled type") },
		{ .name = "no records",
			.args = with({ "--addrlib", "address-count-0" }),
			.exit_code = fatal_exit,
			.log_pattern = entry("critical", "ID.cpp", "failed to create shared mapping") },
		{ .name = "scaled records without a pointer size",
			.args = with({ "--addrlib", "pointer-size-0" }),
			.exit_code = fatal_exit,
			.log_pattern = entry_re("critical", "ID.cpp", e2e::pointer_size_message(any_folder)) },
		{ .name = "an ID missing",
			.args = with({ "--omit-id", "153381" }),
			.exit_code = fatal_exit,
			.log_pattern = entry("critical", "ID.cpp", missing_id) },
		{ .name = "no memory near the game's code",
			.args = { "--withhold", "2", "--fill-near-code" },
			.exit_code = fatal_exit,
			.log_pattern = entry("critical", "Trampoline.cpp", "failed to create trampoline") },
		{ .name = "the host's block out of reach",
			.args = with({ "--far-block" }),
			.exit_code = fatal_exit,
			.log_pattern = entry("critical", "Trampoline.cpp", "displacement is out of range") },
		{ .name = "a call site the system will not unprotect",
			.args = with({ "--refuse-protect", "1" }),
			.exit_code = 0,
			.log_pattern = entry_re("error", "Trampoline.cpp",
				"failed to patch the call at 0x[0-9A-F]+: VirtualProtect failed with code: 0x[0-9A-F]{8} \\(.+\\)") },
	});
}

// Odd and broken settings files: none may crash or hang the game, end it without a report, or
// change the file. Boxes fail here as without a display, which plays on as No would.
TEST(FaultMatrix, OddSettingsFilesNeverCrashOrChange)
{
	// With a fixed seed the noise is the same in each run, so a failure can be repeated. The noise
	// rows draw from this one generator in turn, and a new one placed before them changes their
	// bytes.
	std::mt19937_64 random(11);
	const auto noise = [&](std::size_t n) {
		std::string bytes(n, '\0');
		for (auto& b : bytes)
			b = static_cast<char>(random());
		return bytes;
	};
	// For the section headers, 95000 pieces of 11 bytes give 1,045,000 bytes, just under 1 MiB.
	const auto repeat = [](std::string_view piece, std::size_t times) {
		std::string out;
		out.reserve(piece.size() * times);
		for (std::size_t i = 0; i < times; ++i)
			out += piece;
		return out;
	};
	std::string all_bytes;
	// Starts at 1 because NUL has rows of its own. The counter is an int, since an unsigned char
	// could not reach 256 and the loop would not end.
	for (int b = 1; b < 256; ++b)
		all_bytes += static_cast<char>(b);
	std::string many_keys = "[General]\r\n";
	// The size is checked before each whole line is added, so the text ends at or just past
	// 1,048,576 bytes with its last line complete.
	for (int i = 0; many_keys.size() < (1u << 20); ++i)
		many_keys += "sKey" + std::to_string(i) + " = value " + std::to_string(i) + "\r\n";
	std::string many_sections;
	for (int i = 0; i < 500; ++i)
		many_sections += "[S" + std::to_string(i) + "]\nbNoFastTravelOutsideShip = nope" + std::to_string(i) + "\n";
	using namespace std::string_literals;

	// Texts with a NUL inside need the s suffix: without it the string would be built from a
	// pointer and end at the first NUL. No digit from 0 to 7 may directly follow "\0", or it would
	// be read as part of the escape.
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
		// Only the first 2000 characters of the output are shown; substr takes a shorter output
		// whole.
		EXPECT_EQ(run.exit_code, 0u) << run.out.substr(0, 2000);
		EXPECT_TRUE(run.has_line("load true"));
		// Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts on a failure, and
		// some of these files hold a megabyte.
		EXPECT_TRUE(game.read(game.ini_path()) == bytes) << "the file changed";
	}
}
