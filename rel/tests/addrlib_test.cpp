// The module information and the address library in a process that plays the game: the child
// executables (game_child.cpp) have the game's version resource, or a broken one, and look IDs
// up as the plug-in will. Fatal reports are read from the child's output: its box text, its
// critical log line and its exit code.

#include "REL/ProductVersion.h"
#include "orvelline/names.h"
#include "addrlib_messages.h"
#include "box_line.h"
#include "game_run.h"
#include "writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <stdexcept>

namespace
{
	namespace al = standin::addrlib;
	using Entries = std::vector<al::Entry>;

	// The stand-in game's version, as the names spell it.
	const std::string version(orvelline::names::game_version_dashed);
	// Store names differ from Steam names in a "-1" before the extension, while the mapping names
	// mark Steam too, with "-0". Expected paths and mappings are built from these four strings, so
	// a change to the library's naming has to be repeated here.
	const std::string steam_file = "versionlib-" + version + ".bin";
	const std::string store_file = "versionlib-" + version + "-1.bin";
	const std::string steam_mapping = "CommonLibSF-Offsets-v2-" + version + "-0";
	const std::string store_mapping = "CommonLibSF-Offsets-v2-" + version + "-1";

	// Entries in the real files' style, plus one past 2^32 that needs the widest encodings.
	const Entries& entries()
	{
		// Built on the first call and kept until the process ends, so a reference into it, such as
		// the one the fatal test holds, stays valid.
		static const Entries all = [] {
			auto e = al::filler_entries(3000, 11);
			// This entry has to stay last and have the greatest ID: lookups() takes back() for the
			// last ID, and the fatal test takes back().id + 1 for an ID the table lacks.
			e.push_back({ 0x1'0000'0000'0000, 0x7'0000'0008 });
			return e;
		}();
		return all;
	}

	// Copies the UTF-8 bytes of the path into a plain string. path::string() would go through the
	// code page on Windows, where a character outside it is lost or throws.
	std::string utf8(const std::filesystem::path& path)
	{
		const auto u8 = path.u8string();
		return { u8.begin(), u8.end() };
	}

	// Joined by hand with backslashes, because the result is compared as text with the path the
	// child prints.
	std::string library_path(const e2e::GameFolder& folder, const std::string& file)
	{
		return utf8(folder.root()) + "\\Data\\SFSE\\Plugins\\" + file;
	}

	// Upper-case digits without leading zeros, so 4112 gives 0x1010; the longest result is 18
	// characters and the terminator, which fits the 24 bytes.
	std::string hex(std::uint64_t value)
	{
		char text[24];
		std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
		return text;
	}

	// What the child prints for the mapping of a table holding the entries.
	std::string mapping_line(const std::string& name, Entries sorted)
	{
		// The entries come in by value, so sorting them here leaves the caller's order alone. The
		// sort by ID makes the expected hash the same whether the file was written ascending or
		// shuffled.
		std::sort(sorted.begin(), sorted.end(), [](const al::Entry& a, const al::Entry& b) { return a.id < b.id; });
		// 64-bit FNV-1a, starting from its usual offset basis. Each entry feeds its ID and then
		// its offset, low byte first, so a wrong value or two entries in swapped places change the
		// line.
		std::uint64_t hash = 0xCBF29CE484222325;
		for (const auto& entry : sorted)
			for (const auto field : { entry.id, entry.offset })
				for (int i = 0; i < 8; ++i)
					hash = (hash ^ ((field >> (8 * i)) & 0xFF)) * 0x100000001B3;
		char text[32];
		// Padded to 16 digits, since a hash with a zero in its top digit has to match the child's
		// line as well.
		std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(hash));
		return "mapping " + name + " fnv " + text;
	}

	// Looks up a spread of present IDs, among them the first and the last, and expects their offsets.
	struct Lookups
	{
		// An action and an ID for each lookup, ready to be placed among the child's arguments.
		std::vector<std::string> args;
		// The lines expected for them, in the order of args; the tests compare them as a whole
		// vector, so a missing or extra answer fails too.
		std::vector<std::string> lines;
	};

	// Gives count + 1 lookups. The action "second" expects lines that begin "second id ", which
	// lines_starting("id ") keeps apart from the first plug-in's answers.
	Lookups lookups(const char* action = "lookup", std::size_t count = 150)
	{
		auto picked = entries();
		// The first and last entries stay out of the shuffle, so the first survives the resize
		// below. The generator starts from a fixed seed, so two calls with the same count pick the
		// same IDs.
		std::shuffle(picked.begin() + 1, picked.end() - 1, std::mt19937(3));
		// count must be below the number of entries: the cut then drops the last entry, which the
		// next line puts back. With a larger count the last one would be looked up twice.
		picked.resize(count);
		picked.push_back(entries().back());
		Lookups l;
		for (const auto& entry : picked) {
			l.args.insert(l.args.end(), { action, std::to_string(entry.id) });
			// The action is made a std::string first, because == between two C strings would
			// compare addresses.
			l.lines.push_back((std::string(action) == "second" ? "second id " : "id ") + std::to_string(entry.id)
				+ " offset " + hex(entry.offset));
		}
		return l;
	}

	// Joins the parts in the order given. An empty part adds nothing, which is how a Steam run
	// leaves out the --store argument.
	std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
	{
		std::vector<std::string> all;
		for (const auto& part : parts)
			all.insert(all.end(), part.begin(), part.end());
		return all;
	}

	// Exit code 1, one box "<source>(<line>): <message>" captioned with the reporting module's
	// file name, and the message whole in a critical log line.
	void expect_fatal(
		const e2e::GameRun& run, const std::string& message, const std::string& caption, const std::string& row)
	{
		EXPECT_EQ(run.exit_code, 1u) << row << "\n" << run.out;
		const auto boxes = run.lines_starting("box ");
		// An ASSERT in this helper returns from the helper alone, so a caller's loop still goes on
		// to its next row. It is needed here because boxes[0] is read below.
		ASSERT_EQ(boxes.size(), 1u) << row << "\n" << run.out;
		const std::string head = "box W style=0x0 caption=" + caption + " text=";
		ASSERT_TRUE(boxes[0].starts_with(head)) << row << "\n" << boxes[0];
		const auto body = boxes[0].substr(head.size());
		// Finds the end of the source position. In "REL/a.cpp(42): text" the match is at 12, so
		// the first 13 characters are the position and the message starts at 15.
		const auto colon = body.find("): ");
		ASSERT_NE(colon, std::string::npos) << row << "\n" << body;
		EXPECT_TRUE(std::regex_match(body.substr(0, colon + 1), std::regex(R"(REL/\w+\.cpp\(\d+\))"))) << row << "\n"
																									   << body;
		// The box line holds its text in escaped form, so the expected message is escaped before
		// comparing; the log search below uses the message as it is.
		EXPECT_EQ(body.substr(colon + 3), standin::box_escape(message) + " answer=0") << row;
		// Before the log file exists the entry goes to the console: "[critical] [<file>:<line>] <message>".
		bool logged = false;
		// Other critical entries may come before the wanted one, so each is tried until one
		// matches.
		for (auto at = run.out.find("[critical] ["); at != std::string::npos && !logged;
			 at = run.out.find("[critical] [", at + 1)) {
			// 12 is the length of "[critical] [", so the search for the closing bracket starts
			// inside the file and line.
			const auto text = run.out.find("] ", at + 12);
			// The carriage return must follow at once, or a longer message with the same beginning
			// would pass. The second compare runs after the first has matched, which keeps its
			// position within the output.
			logged = text != std::string::npos && run.out.compare(text + 2, message.size(), message) == 0
				&& run.out.compare(text + 2 + message.size(), 1, "\r") == 0;
		}
		EXPECT_TRUE(logged) << row << "\n" << run.out;
	}

}

TEST(ModuleInfo, TheGameExecutablesImageVersionAndPath)
{
	const e2e::GameFolder folder("rel_module");
	const auto run = folder.run({ "module" }, "rel_game.exe");
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	const auto line = run.lines_starting("module ");
	ASSERT_EQ(line.size(), 1u) << run.out;
	std::smatch m;
	// Puts a backslash before each dot, so that the dots of the version match nothing but dots in
	// the pattern below. This local hides the dashed version of the same name above.
	const auto version
		= std::regex_replace(std::string(orvelline::names::game_version_text), std::regex(R"(\.)"), R"(\.)");
	// The match results point into line[0], so the vector of lines has to outlive them.
	ASSERT_TRUE(std::regex_match(line[0], m,
		std::regex(R"(module base-is-image=1 same-on-second-request=1 version=)" + version
			+ R"( text=0x([0-9A-F]+)\+0x([0-9A-F]+) filename=(.*))")))
		<< line[0];
	EXPECT_NE(m[1], "0");
	EXPECT_NE(m[2], "0");
	EXPECT_EQ(m[3], utf8(e2e::bin_folder() / "rel_game.exe"));
}

// Called in the test process itself, without a child. A missing file and a missing version
// resource both give nullopt, while a resource whose parts cannot be read as numbers throws; the
// next test expects the report a game ends with for each kind of bad resource.
TEST(ModuleInfo, ProductVersionOfAnyFileByPath)
{
	const auto bin = e2e::bin_folder();
	const auto& [major, minor, patch, build] = orvelline::names::game_version;
	EXPECT_EQ(
		REL::read_product_version((bin / "rel_game.exe").wstring()), (REL::Version{ major, minor, patch, build }));
	EXPECT_EQ(
		REL::read_product_version((bin / "standin-game.exe").wstring()), (REL::Version{ major, minor, patch, build }));
	EXPECT_EQ(REL::read_product_version((bin / "rel_game_noversion.exe").wstring()), std::nullopt);
	EXPECT_EQ(REL::read_product_version((bin / "no such file.exe").wstring()), std::nullopt);
	EXPECT_THROW(REL::read_product_version((bin / "rel_game_badversion.exe").wstring()), std::invalid_argument);
	EXPECT_THROW(REL::read_product_version((bin / "rel_game_bigversion.exe").wstring()), std::out_of_range);
}

TEST(ModuleInfo, AGameWhoseModuleCannotBeBuiltEndsWithTheCause)
{
	struct Row
	{
		const char* exe;
		const char* message;
	};
	// expect_fatal compares the message whole, so a change to the library's wording has to be made
	// here as well.
	const Row rows[] = {
		{ "rel_game_noversion.exe", "failed to initializing module info: the executable has no product version" },
		{ "rel_game_badversion.exe",
			"failed to initializing module info: a part of the executable's product version has no digits" },
		{ "rel_game_bigversion.exe",
			"failed to initializing module info: a part of the executable's product version is out of range" },
	};
	// No library file is written to this folder. The lookup therefore also shows that the version
	// is needed first: otherwise the report would be about the missing file.
	const e2e::GameFolder folder("rel_module_fail");
	for (const auto& row : rows) {
		// The library's first lookup needs the version as well.
		for (const auto& args : { std::vector<std::string>{ "module" }, std::vector<std::string>{ "lookup", "1" } })
			expect_fatal(folder.run(args, row.exe), row.message, row.exe, std::string(row.exe) + " " + args[0]);
	}
}

TEST(AddressLibrary, SteamAndStoreNameTheFileAndTheMapping)
{
	using al::Platform;
	for (const bool store : { false, true }) {
		const e2e::GameFolder folder(store ? "rel_store" : "rel_steam");
		al::write_good(folder.plugins(), entries(), store ? Platform::microsoft_store : Platform::steam);
		// file and mapping belong to the platform under test; other is the mapping that must not
		// come into being. The references keep the temporary tuple alive to the end of the loop
		// body.
		const auto& [file, mapping, other] = store ? std::tuple(store_file, store_mapping, steam_mapping)
												   : std::tuple(steam_file, steam_mapping, store_mapping);
		const auto count = std::to_string(entries().size());
		const auto l = lookups();
		// The mapping requests come after the lookups, by which time the table has been filled.
		// The --store argument, when there is one, goes before the actions.
		const auto run
			= folder.run(concat({ store ? std::vector<std::string>{ "--store" } : std::vector<std::string>{},
							 { "filename" }, l.args, { "mapping", mapping, count, "mapping", other, count } }),
				"rel_game.exe");
		EXPECT_EQ(run.exit_code, 0u) << run.out;
		EXPECT_EQ(run.lines_starting("filename "),
			std::vector<std::string>{ "filename " + library_path(folder, file) + " platform " + (store ? "1" : "0") });
		EXPECT_EQ(run.lines_starting("id "), l.lines) << store;
		EXPECT_TRUE(run.has_line(mapping_line(mapping, entries()))) << run.out;
		EXPECT_TRUE(run.has_line("mapping " + other + " absent")) << run.out;

		// The other platform's file is not this platform's.
		const e2e::GameFolder wrong(store ? "rel_store_wrong" : "rel_steam_wrong");
		// Writes the file under the name of the platform that is not running, so the folder has a
		// good library that this run must not accept.
		al::write_good(wrong.plugins(), entries(), store ? Platform::steam : Platform::microsoft_store);
		// In the Steam run "filename" takes the place of --store; the line it prints is not looked
		// at by expect_fatal.
		expect_fatal(wrong.run({ store ? "--store" : "filename", "lookup", "1" }, "rel_game.exe"),
			"Failed to find address library file: \n" + library_path(wrong, file), "rel_game.exe", file);
	}
}

TEST(AddressLibrary, AnOutOfOrderFileIsAnsweredFromASortedTable)
{
	struct Row
	{
		const char* name;
		std::function<void(const std::filesystem::path&)> write;
	};
	const Row rows[] = {
		{ "shuffled", [](const auto& plugins) { al::write_shuffled(plugins, entries()); } },
		{ "ascending with a 40-byte name", [](const auto& plugins) { al::write_long_name(plugins, entries()); } },
	};
	for (const auto& row : rows) {
		const e2e::GameFolder folder("rel_order");
		row.write(folder.plugins());
		// Both files hold the same entries, so the answers and the mapping's hash must come out
		// the same however the records were laid out.
		const auto l = lookups();
		const auto run = folder.run(
			concat({ l.args, { "mapping", steam_mapping, std::to_string(entries().size()) } }), "rel_game.exe");
		EXPECT_EQ(run.exit_code, 0u) << row.name << "\n" << run.out;
		EXPECT_EQ(run.lines_starting("id "), l.lines) << row.name;
		EXPECT_TRUE(run.has_line(mapping_line(steam_mapping, entries()))) << row.name << "\n" << run.out;
	}
}

TEST(AddressLibrary, EveryFatalConditionEndsWithItsMessage)
{
	using Write = std::function<void(const std::filesystem::path&)>;
	const auto& e = entries();
	struct Row
	{
		const char* name;
		// Left empty where the file is to be missing.
		Write write;
		std::vector<std::string> args;
		// A function rather than a string, because many of the messages hold a path below the
		// folder, which is created after the rows.
		std::function<std::string(const e2e::GameFolder&)> message;
	};
	const auto good = [&](const auto& plugins) { al::write_good(plugins, e); };
	const auto steam_path = [](const e2e::GameFolder& f) { return library_path(f, steam_file); };
	// IDs the table lacks: one between two of its IDs, one beyond the largest.
	std::uint64_t gap = 0;
	// Takes the first hole in the ascending IDs: with 4, 5, 9 it stops at 9 and gives 6. Zero
	// means none found yet, and the ASSERT after the rows refuses to go on with it.
	for (std::size_t i = 1; i < e.size() && gap == 0; ++i)
		if (e[i].id > e[i - 1].id + 1)
			gap = e[i - 1].id + 1;
	const auto beyond = e.back().id + 1;

	const Row rows[] = {
		{ "file missing", {}, { "lookup", "1" },
			[&](const auto& f) { return "Failed to find address library file: \n" + steam_path(f); } },
		{ "file missing below a folder outside the code page", {}, { "unicode-cwd", "lookup", "1" },
			[](const auto& f) {
				// The folder's name is given as escaped UTF-8 bytes, so the expected text does not
				// depend on the encoding this source is compiled in.
				return "Failed to find address library file: \n" + utf8(f.root())
					+ "\\Spiel-\xC3\xA9\xE4\xB8\x96\\Data\\SFSE\\Plugins\\" + steam_file;
			} },
		{ "file held open without sharing", good, { "lock", "Data\\SFSE\\Plugins\\" + steam_file, "lookup", "1" },
			[](const auto&) { return std::string("failed to open address library file"); } },
		{ "wrong format", [&](const auto& p) { al::write_wrong_format(p, e); }, { "lookup", "1" },
			[](const auto&) { return e2e::format_message(1); } },
		{ "version mismatch", [&](const auto& p) { al::write_version_mismatch(p, e); }, { "lookup", "1" },
			[](const auto&) { return e2e::mismatch_message(); } },
		{ "short header", [&](const auto& p) { al::write_short_header(p, e); }, { "lookup", "1" },
			[&](const auto& f) { return e2e::locate_message(steam_path(f), "Steam"); } },
		{ "short header on the Store",
			[&](const auto& p) { al::write_short_header(p, e, al::Platform::microsoft_store); },
			{ "--store", "lookup", "1" },
			[](const auto& f) { return e2e::locate_message(library_path(f, store_file), "Microsoft Store"); } },
		{ "short record", [&](const auto& p) { al::write_short_record(p, e); }, { "lookup", "1" },
			[&](const auto& f) { return e2e::locate_message(steam_path(f), "Steam"); } },
		{ "name length near 4 GiB", [&](const auto& p) { al::write_huge_name_length(p, e); }, { "lookup", "1" },
			[&](const auto& f) { return e2e::locate_message(steam_path(f), "Steam"); } },
		{ "ID encoding 8", [&](const auto& p) { al::write_id_encoding_8(p, e); }, { "lookup", "1" },
			[](const auto&) { return std::string("unhandled type"); } },
		{ "pointer size 0 with scaled records", [&](const auto& p) { al::write_pointer_size_0(p, e); },
			{ "lookup", "1" }, [&](const auto& f) { return e2e::pointer_size_message(steam_path(f)); } },
		{ "address count 0", [](const auto& p) { al::write_address_count_0(p); }, { "lookup", "1" },
			[](const auto&) { return std::string("failed to create shared mapping"); } },
		{ "ID between two of the table's", good,
			{ "lookup", std::to_string(e.front().id), "lookup", std::to_string(gap) },
			[&](const auto&) { return e2e::missing_id_message(gap); } },
		{ "ID beyond the largest", good, { "lookup", std::to_string(beyond) },
			[&](const auto&) { return e2e::missing_id_message(beyond); } },
	};
	ASSERT_NE(gap, 0u);
	const e2e::GameFolder folder("rel_fatal");
	for (const auto& row : rows) {
		// All rows share one folder, so the file of the row before has to go first, or a row that
		// writes a different name or none would run beside it.
		std::filesystem::remove_all(folder.plugins());
		// Calling an empty std::function would throw bad_function_call.
		if (row.write)
			row.write(folder.plugins());
		expect_fatal(folder.run(row.args, "rel_game.exe"), row.message(folder), "rel_game.exe", row.name);
	}
}

TEST(AddressLibrary, ASecondPluginUsesTheMappingWithoutReadingTheRecords)
{
	const e2e::GameFolder folder("rel_second");
	const auto library = al::write_good(folder.plugins(), entries());
	// Valid headers; the first over records that end the process when read, the second for
	// another version.
	const auto unreadable = al::write_id_encoding_8(folder.root() / "unreadable", entries());
	const auto other_version = al::write_version_mismatch(folder.root() / "other-version", entries());
	// Both lists hold the same 21 IDs, so the second plug-in has to give the same offsets as the
	// first.
	const auto first = lookups("lookup", 20);
	const auto second = lookups("second", 20);
	const auto replace = [&](const std::filesystem::path& from) {
		return std::vector<std::string>{ "replace", utf8(from), utf8(library) };
	};

	// The order is the point: the first lookups fill the mapping from the good file, and the file
	// is replaced before the second plug-in looks anything up. If that plug-in decoded the
	// records, the run would end with "unhandled type" in place of answers.
	const auto run = folder.run(concat({ first.args, replace(unreadable), second.args,
									{ "mapping", steam_mapping, std::to_string(entries().size()) } }),
		"rel_game.exe");
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	EXPECT_TRUE(run.lines_starting("box ").empty()) << run.out;
	EXPECT_EQ(run.lines_starting("id "), first.lines);
	EXPECT_EQ(run.lines_starting("second id "), second.lines);
	EXPECT_TRUE(run.has_line(mapping_line(steam_mapping, entries()))) << run.out;

	// The header is still read and compared.
	al::write_good(folder.plugins(), entries());
	// The good file had to be written again because the run before replaced it. The caption
	// expected is the DLL's, since the second plug-in is the module that finds the mismatch and
	// reports it.
	expect_fatal(folder.run(concat({ first.args, replace(other_version), second.args }), "rel_game.exe"),
		e2e::mismatch_message(), "rel_second_plugin.dll", "second plug-in, other version");
}
