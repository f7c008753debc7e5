// The log lines the README and docs/ quote, against the logs the real DLL writes in a few plays
// of the stand-in game (a start, changes saved while it runs, a line that sets nothing, a value
// that is no bool, call sites that cannot be patched, hosts without a listener): a changed log
// text must not leave a doc showing the old one, and a line a player may see must be in the
// docs. The plays' whole logs are spelt out here too, so that a reworded line fails in the quick
// loop, not only in the slow tests of reloads and hooks. The time, the line number and a game
// address vary: the docs write them as a sample time, NN and a sample address. And every setting
// the plug-in reads has its row in the docs' tables of settings.

#include "build_version.h"
#include "game_run.h"
#include "plugin/game.h"
#include "plugin/settings.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
	const std::regex entry(R"(\s*\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\](\[\w+\]\([^:]+):(?:\d+|NN)\) (.*))");
	// Nine digits and more: a Windows error code, 0x00000005, keeps its eight.
	const std::regex address("0x[0-9A-F]{9,16}");

	// "[level](file:NN) message" with any game address as 0x<address>, or empty for a line that
	// is not a log entry.
	std::string normalised(const std::string& line)
	{
		std::smatch m;
		if (!std::regex_match(line, m, entry))
			return {};
		return m[1].str() + ":NN) " + std::regex_replace(m[2].str(), address, "0x<address>");
	}

	std::optional<std::filesystem::path> checkout()
	{
		const char* source = std::getenv("ORV_SOURCE_DIR");
		if (!source)
			return std::nullopt;
		return std::filesystem::path(source);
	}

	const char* const no_checkout
		= "ORV_SOURCE_DIR names no checkout. ctest sets it; to run this test by hand, set it to the "
		  "checkout's folder: ORV_SOURCE_DIR=$PWD build/mingw/wine-run build/mingw/bin/e2e_docs.exe";

	struct Page
	{
		std::string name;  // as the failures name it: README.md, docs/reference.md
		std::vector<std::string> lines;
	};

	std::vector<Page> pages(const std::filesystem::path& source)
	{
		std::vector<Page> found{ { "README.md", e2e::split_lines(e2e::read_file(source / "README.md")) } };
		for (const auto& page : std::filesystem::directory_iterator(source / "docs"))
			if (page.path().extension() == ".md")
				found.push_back({ "docs/" + page.path().filename().string(), e2e::split_lines(e2e::read_file(page)) });
		return found;
	}

	// The two entries every start writes first.
	std::vector<std::string> start_entries()
	{
		const auto& number = e2e::build_version::number_text;
		return { "[info](Logger.cpp:NN) Logger init - Starfield " + number,
			"[info](main.cpp:NN) Orvelline v" + number + " loaded" };
	}

	// The log's lines, each entry's first normalised: an entry ends in CR LF, and the lines of a
	// box's text within it in LF alone.
	std::vector<std::string> logged()
	{
		std::vector<std::string> lines;
		for (auto line : e2e::split_lines(e2e::read_file(e2e::log_path()))) {
			if (line.ends_with('\r'))
				line.pop_back();
			if (!line.empty())
				lines.push_back(normalised(line).empty() ? line : normalised(line));
		}
		return lines;
	}

	// A file that turns the first setting on and the others off, and its values as the log gives
	// them when it is read during play.
	struct FirstOn
	{
		std::string file = "[General]\r\n";
		std::string values;
	};
	FirstOn first_setting_on()
	{
		FirstOn first;
		for (const auto& setting : settings::registered) {
			const std::string assignment = std::string(setting.setting.key()) + " = "
				+ (&setting == &settings::registered.front() ? "true" : "false");
			first.file += assignment + "\r\n";
			first.values += (first.values.empty() ? "" : ", ") + assignment;
		}
		return first;
	}
}

TEST(Docs, EveryLogLineTheyQuoteIsOneTheDllWritesAndEveryLineItWritesIsShown)
{
	const auto source = checkout();
	ASSERT_TRUE(source) << no_checkout;
	const e2e::GameFolder game("docs_plays");
	const auto first_on = first_setting_on();
	const std::string large = "[General]\r\n;" + std::string(70000, 'x') + "\r\n";
	const std::string kept = "[warning](settings.cpp:NN) Orvelline.ini changed, but the previous settings stay: ";
	const auto hooked = [](int calls) {
		return "[info](hooks.cpp:NN) fast travel hooked: " + std::to_string(calls) + " of "
			+ std::to_string(plugin::call_sites.size()) + " calls redirected";
	};
	const struct
	{
		const char* name = "";
		std::string ini = {};                // the settings file at start; none when empty
		std::vector<std::string> args = {};  // before the messages
		// Files saved in turn while the game runs, each followed by a fast-travel check late enough
		// for a look at the file; an empty one stands for the file's removal.
		std::vector<std::string> saved = {};
		std::vector<std::string> log = {};  // the lines after the start's two entries
	} plays[] = {
		{ .name = "a start", .log = { hooked(2) } },
		{ .name = "changes saved while the game runs: good, a bad value, too large, removed",
			.saved = { first_on.file, "[General]\r\nbNoFastTravelOutsideShip = yes\r\n", large, "" },
			.log = { hooked(2), "[info](settings.cpp:NN) Orvelline.ini read again: " + first_on.values,
				kept + "DKU_C: Parser#0: Invalid bool input | Value type mismatch! | File: " + game.ini_path().string()
					+ " | Key: bNoFastTravelOutsideShip, Expected: Boolean, Value: yes",
				kept + "the file holds " + std::to_string(large.size())
					+ " bytes, and one over 65536 bytes is read only at start",
				"[warning](settings.cpp:NN) Orvelline.ini was removed, but the previous settings stay; the next start "
				"writes it anew with the defaults" } },
		{ .name = "a line that sets nothing",
			.ini = "[General]\r\nbNoFastTravelInInteriors = true\r\nbNoFastTravelOutsideship = true\r\n",
			.log = { "[warning](unread_lines.cpp:NN) Orvelline.ini line 3 sets nothing: bNoFastTravelOutsideship = "
					 "true; the key read is bNoFastTravelOutsideShip, written exactly so",
				hooked(2) } },
		{ .name = "a value that is no bool",
			.ini = "[General]\r\nbNoFastTravelInInteriors = yes\r\n",
			.args = { "--answer", "no" },
			.log = { "[critical](ini.cpp:NN) DKU_C: Parser#0: Invalid bool input", "Value type mismatch!",
				"File: Data\\SFSE\\Plugins\\Orvelline.ini",
				"Key: bNoFastTravelInInteriors, Expected: Boolean, Value: yes", hooked(2) } },
		{ .name = "a call site that holds no call",
			.args = { "--move-site", "1:-16" },
			.log = { "[error](hooks.cpp:NN) failed to patch the call at 0x<address>: 90 90 90 90 90, which is no call",
				hooked(1) } },
		{ .name = "a call site whose protection cannot change",
			.args = { "--refuse-protect", "1" },
			.log = { "[error](Trampoline.cpp:NN) failed to patch the call at 0x<address>: VirtualProtect failed with "
					 "code: 0x00000005 (Access denied.)",
				hooked(1) } },
		{ .name = "a host that refuses the listener",
			.args = { "--refuse-listener" },
			.log = { "[error](Interfaces.cpp:NN) Failed to register messaging listener for SFSE" } },
		{ .name = "a host without messaging",
			.args = { "--withhold", "1" },
			.log = { "[error](Interfaces.cpp:NN) Failed to register messaging listener for SFSE: the host offers no "
					 "messaging interface" } },
	};
	std::map<std::string, std::string> written;  // each entry, normalised, and the play that wrote it
	for (const auto& play : plays) {
		SCOPED_TRACE(play.name);
		std::filesystem::remove(game.ini_path());
		if (!play.ini.empty())
			game.write(game.ini_path(), play.ini);
		// A good library written anew, which --move-site changes.
		std::vector<std::string> args = { "--addrlib", "good" };
		args.insert(args.end(), play.args.begin(), play.args.end());
		args.insert(args.end(), { "--send", "0" });
		for (std::size_t i = 0; i < play.saved.size(); ++i) {
			std::string step = "remove";
			if (!play.saved[i].empty()) {
				step = "write:saved" + std::to_string(i) + ".ini";
				game.write(step.substr(6), play.saved[i]);
			}
			// The file looked at no more than once a second, at a check.
			args.insert(args.end(),
				{ "--then", step, "--then", "wait:1200", "--then", "check:2:true:present:ashore:interior" });
		}
		const auto run = game.run(args);
		const e2e::ShownOnFailure shown(run);
		ASSERT_EQ(run.exit_code, 0u);
		auto expected = play.log;
		const auto start = start_entries();
		expected.insert(expected.begin(), start.begin(), start.end());
		const auto log = logged();
		EXPECT_EQ(log, expected);
		for (const auto& line : log)
			if (line.starts_with('['))
				written.emplace(line, play.name);
	}

	// Quoted whole, as a log line; or in backticks, with "..." for what varies, as the table of
	// messages gives them, whose rows "log: ..." are the log's lines alone.
	std::set<std::string> quoted;
	std::vector<std::regex> shown;
	struct Row
	{
		std::string where, text;
		std::regex starts;
	};
	std::vector<Row> log_rows;
	const std::regex backticked("`([^`]+)`");
	const std::regex special(R"([.^$|()\[\]{}*+?\\])");
	const auto pattern = [&](const std::string& text) {
		return std::regex_replace(std::regex_replace(text, special, R"(\$&)"), std::regex(R"(\\\.\\\.\\\.)"), ".*");
	};
	for (const auto& page : pages(*source))
		for (std::size_t i = 0; i < page.lines.size(); ++i) {
			const auto& line = page.lines[i];
			const auto where = page.name + ":" + std::to_string(i + 1);
			if (const auto quote = normalised(line); !quote.empty()) {
				quoted.insert(quote);
				EXPECT_TRUE(written.contains(quote))
					<< where << " quotes\n  " << line
					<< "\nwhich none of the plays above writes: write it there as the DLL writes it, or add the "
					   "play that writes it to this test";
			}
			const bool log_row = line.starts_with("| log: ");
			const auto first_cell = line.substr(0, line.find(" | ", 2));
			for (auto span = std::sregex_iterator(line.begin(), line.end(), backticked); span != std::sregex_iterator();
				 ++span) {
				const auto text = (*span)[1].str();
				shown.emplace_back(pattern(text));
				if (log_row && first_cell.find("`" + text + "`") != std::string::npos)
					log_rows.push_back({ where, text, std::regex(pattern(text) + ".*") });
			}
		}
	// Else the docs were reworded past what this test reads, and it would check nothing.
	EXPECT_FALSE(quoted.empty());
	EXPECT_FALSE(log_rows.empty());

	// What no play here writes: a refusal of memory the stand-in cannot make, and a second game
	// that waits two seconds for the first, then shows its box (e2e_two_games, slow).
	const std::set<std::string> played_elsewhere = { "VirtualAlloc failed with code: ...",
		"VirtualQuery failed with code: ...",
		"waited 2000 ms for another game process to fill the shared address-library table; it is still incomplete",
		"Failed to find the id within the address library" };
	for (const auto& row : log_rows) {
		if (played_elsewhere.contains(row.text))
			continue;
		const bool is_written = std::any_of(written.begin(), written.end(), [&](const auto& entry) {
			return std::regex_match(entry.first.substr(entry.first.find(") ") + 2), row.starts);
		});
		EXPECT_TRUE(is_written) << row.where << " gives the log line\n  " << row.text
								<< "\nwhich begins none that the plays above write: write it there as the DLL writes "
								   "it, or add the play that writes it to this test";
	}

	for (const auto& [line, play] : written) {
		const auto message = line.substr(line.find(") ") + 2);
		const bool is_shown = quoted.contains(line)
			|| std::any_of(
				shown.begin(), shown.end(), [&](const std::regex& text) { return std::regex_match(message, text); });
		EXPECT_TRUE(is_shown) << "the DLL writes\n  " << line << "\nin " << play
							  << ", which no page of the docs shows: quote it in docs/reference.md, under \"The log\" "
								 "or in the table of \"Messages\", as it is written";
	}
}

// A setting added to the plug-in's list needs its row in the players' tables, and the settings
// file the reference shows must be the one the plug-in writes.
TEST(Docs, EverySettingIsDescribedAndTheDefaultFileIsTheOneThePluginWrites)
{
	const auto source = checkout();
	ASSERT_TRUE(source) << no_checkout;
	const e2e::GameFolder game("docs_default_file");
	const auto run = game.run({});
	const e2e::ShownOnFailure shown(run);
	ASSERT_EQ(run.exit_code, 0u);
	const auto written = e2e::split_lines(game.read(game.ini_path()), "\r\n");

	const auto readme = e2e::split_lines(e2e::read_file(*source / "README.md"));
	const auto reference = e2e::split_lines(e2e::read_file(*source / "docs" / "reference.md"));
	const auto has_row = [](const std::vector<std::string>& lines, const std::string& start) {
		for (const auto& line : lines)
			if (line.starts_with(start))
				return true;
		return false;
	};
	for (const auto& setting : settings::registered) {
		const std::string key(setting.setting.key());
		EXPECT_TRUE(has_row(readme, "| `" + key + "` |"))
			<< "README.md's table of settings (under \"What it does\") has no row | `" << key << "` | when `true` |";
		const std::string row = "| `" + key + "` | " + (setting.default_value ? "true" : "false") + " |";
		EXPECT_TRUE(has_row(reference, row))
			<< "docs/reference.md's table of keys (under \"The settings file\") has no row " << row
			<< " default | when `true` |";
	}

	// The file as an indented block of the reference, its blank last line aside.
	std::vector<std::string> block;
	for (const auto& line : written)
		if (!line.empty())
			block.push_back("    " + line);
	bool shown_in_reference = false;
	for (std::size_t i = 0; i + block.size() <= reference.size() && !shown_in_reference; ++i)
		shown_in_reference = std::equal(block.begin(), block.end(), reference.begin() + static_cast<std::ptrdiff_t>(i));
	std::string file;
	for (const auto& line : block)
		file += line + "\n";
	EXPECT_TRUE(shown_in_reference)
		<< "docs/reference.md (under \"The settings file\") does not show the file the plug-in writes:\n"
		<< file;
}
