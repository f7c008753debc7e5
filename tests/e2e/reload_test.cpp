// Orvelline.ini edited while the game runs, through the real DLL in the stand-in game: what a
// check answers two seconds after each save, what the log says, and that the plug-in neither
// shows a box nor touches the file.

#include "game_run.h"
#include "plugin/settings.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	std::string ini(const std::string& interiors, const std::string& outside_ship)
	{
		return "[General]\r\nbNoFastTravelInInteriors = " + interiors + "\r\nbNoFastTravelOutsideShip = " + outside_ship
			+ "\r\n";
	}

	// Notepad's "Unicode": UTF-16 little endian after its byte-order mark.
	std::string utf16(const std::string& ascii)
	{
		std::string bytes = "\xFF\xFE";
		for (const char c : ascii) {
			bytes += c;
			bytes += '\0';
		}
		return bytes;
	}

	// The line of a change applied: every setting of the list, the two the files here set with the
	// values given, any other with its default, as a file that leaves its key out gives it.
	std::string applied(const char* interiors, const char* outside_ship)
	{
		std::string values;
		for (const auto& entry : settings::registered) {
			const auto key = entry.setting.key();
			const char* value = key == settings::no_fast_travel_in_interiors.key() ? interiors
				: key == settings::no_fast_travel_outside_ship.key()               ? outside_ship
				: entry.default_value                                              ? "true"
																				   : "false";
			values += (values.empty() ? "" : ", ") + std::string(key) + " = " + value;
		}
		return "info settings.cpp: Orvelline.ini read again: " + values;
	}
	const std::string kept = "warning settings.cpp: Orvelline.ini changed, but the previous settings stay: ";
	const std::string removed = "warning settings.cpp: Orvelline.ini was removed, but the previous settings stay; the "
								"next start writes it anew with the defaults";

	// The captures of the one line that starts with the prefix, or nothing when there is not
	// exactly one such line or it does not match.
	std::vector<std::string> captures(const e2e::GameRun& run, std::string_view prefix, const std::string& pattern)
	{
		const auto lines = run.lines_starting(prefix);
		std::smatch m;
		if (lines.size() != 1 || !std::regex_match(lines[0], m, std::regex(pattern)))
			return {};
		return std::vector<std::string>(m.begin() + 1, m.end());
	}

	// A step of play: a file the game writes (as "write:" or "hold:" wants it), or any other step.
	struct Step
	{
		std::string step;
		std::string bytes;  // what write: and hold: put in the file
	};

	Step check(const char* c) { return Step{ std::string("check:") + c, {} }; }
	Step write(std::string bytes) { return Step{ "write:", std::move(bytes) }; }
	Step wait(int ms) { return Step{ "wait:" + std::to_string(ms), {} }; }

	// The run's arguments after `args`: each step, with the bytes a write or hold puts in the file
	// first written beside the game.
	std::vector<std::string> play(const e2e::GameFolder& game, std::vector<std::string> args,
		const std::vector<Step>& steps, std::string& last_written)
	{
		for (std::size_t i = 0; i < steps.size(); ++i) {
			auto step = steps[i].step;
			if (step == "write:" || step == "hold:") {
				const auto source = "step" + std::to_string(i) + ".ini";
				game.write(source, steps[i].bytes);
				step += source;
				last_written = steps[i].bytes;
			}
			args.insert(args.end(), { "--then", step });
		}
		return args;
	}

	constexpr const char* ashore_outside = "1:true:present:ashore:exterior";
	constexpr const char* ashore_inside = "2:true:present:ashore:interior";
}

TEST(Reload, ChangesSavedWhileTheGameRunsTakeEffectAtTheChecksTwoSecondsLater)
{
	const e2e::GameFolder game("reload_steps");
	// The file followed, named in full: the one the start read.
	const auto followed = game.ini_path().string();
	const std::string large = ini("true", "true") + ";" + std::string(100000, 'x') + "\r\n";
	const struct
	{
		const char* name = "";
		std::string start = {};              // the file the game starts with
		std::vector<std::string> args = {};  // before the messages
		std::vector<Step> steps = {};
		std::vector<std::string> answers = {};  // the checks' answers, in order
		std::vector<std::string> log = {};      // the entries after the start's
		std::size_t boxes = 0;
		bool removed = false;  // the file is gone at the end
	} rows[] = {
		{ .name = "a change saved after the first check, at both sites, and a change back",
			.start = ini("false", "false"),
			.steps = { check(ashore_outside), check("2:true:present:ashore:exterior"), write(ini("false", "true")),
				wait(2000), check(ashore_outside), check("2:true:present:ashore:exterior"),
				write(ini("false", "false")), wait(2000), check(ashore_outside) },
			.answers = { "1:true:present:ashore:exterior -> true", "2:true:present:ashore:exterior -> true",
				"1:true:present:ashore:exterior -> false", "2:true:present:ashore:exterior -> false",
				"1:true:present:ashore:exterior -> true" },
			.log = { applied("false", "true"), applied("false", "false") } },
		{ .name = "a bad value keeps both previous values; the next change is read again",
			.start = ini("false", "false"),
			.steps = { write(ini("true", "yes")), wait(2000), check(ashore_inside), wait(1200), check(ashore_inside),
				write(ini("true", "false")), wait(2000), check(ashore_inside) },
			.answers = { "2:true:present:ashore:interior -> true", "2:true:present:ashore:interior -> true",
				"2:true:present:ashore:interior -> false" },
			.log = { kept + "DKU_C: Parser#0: Invalid bool input | Value type mismatch! | File: " + followed
					+ " | Key: bNoFastTravelOutsideShip, Expected: Boolean, Value: yes",
				applied("true", "false") } },
		{ .name = "a key left out of the new file takes its default, as at the next start",
			.start = ini("true", "true"),
			.steps = { write("[General]\r\nbNoFastTravelOutsideShip = 1\r\n"), wait(2000), check(ashore_inside) },
			.answers = { "2:true:present:ashore:interior -> false" },
			.log = { applied("false", "true") } },
		// Read at each change, said once for that change.
		{ .name = "a line that looks like a setting but sets nothing",
			.start = ini("false", "false"),
			.steps = { write("[General]\r\nbNoFastTravelInInteriors = true\r\nbNoFastTravelOutsideship = true\r\n"),
				wait(2000), check(ashore_outside), wait(1200), check(ashore_outside) },
			.answers = { "1:true:present:ashore:exterior -> true", "1:true:present:ashore:exterior -> true" },
			// Said as the text is read, before the values it gives are applied.
			.log = { "warning unread_lines.cpp: Orvelline.ini line 3 sets nothing: bNoFastTravelOutsideship = true; "
					 "the key read is bNoFastTravelOutsideShip, written exactly so",
				applied("true", "false") } },
		{ .name = "a removed file keeps the values, is said once and is not written again",
			.start = ini("false", "true"),
			.steps = { check(ashore_outside), { "remove", {} }, wait(2000), check(ashore_outside), wait(1200),
				check(ashore_outside) },
			.answers = { "1:true:present:ashore:exterior -> false", "1:true:present:ashore:exterior -> false",
				"1:true:present:ashore:exterior -> false" },
			.log = { removed },
			.removed = true },
		{ .name = "a removed file saved again is read",
			.start = ini("false", "true"),
			.steps = { { "remove", {} }, wait(2000), check(ashore_outside), write(ini("false", "false")), wait(2000),
				check(ashore_outside) },
			.answers = { "1:true:present:ashore:exterior -> false", "1:true:present:ashore:exterior -> true" },
			.log = { removed, applied("false", "false") } },
		{ .name = "an editor caught between emptying the file and writing it",
			.start = ini("false", "true"),
			.steps = { write(""), wait(1200), check(ashore_outside), write(ini("true", "false")), wait(1200),
				check(ashore_outside) },
			.answers = { "1:true:present:ashore:exterior -> false", "1:true:present:ashore:exterior -> true" },
			.log = { applied("true", "false") } },
		{ .name = "a file left without any key takes the defaults at the next look",
			.start = ini("false", "true"),
			.steps = { write("[General]\r\n; nothing set\r\n"), wait(1200), check(ashore_outside), wait(1200),
				check(ashore_outside) },
			.answers = { "1:true:present:ashore:exterior -> false", "1:true:present:ashore:exterior -> true" },
			.log = { applied("false", "false") } },
		{ .name = "a file over 64 KiB is not read, and said once",
			.start = ini("false", "false"),
			.steps = { write(large), wait(2000), check(ashore_inside), wait(1200), check(ashore_inside),
				write(ini("true", "true")), wait(2000), check(ashore_inside) },
			.answers = { "2:true:present:ashore:interior -> true", "2:true:present:ashore:interior -> true",
				"2:true:present:ashore:interior -> false" },
			.log = { kept + "the file holds " + std::to_string(large.size())
					+ " bytes, and one over 65536 bytes is read only at start",
				applied("true", "true") } },
		{ .name = "a UTF-16 file",
			.start = ini("false", "false"),
			.steps = { write(utf16(ini("TRUE", "0"))), wait(2000), check(ashore_inside), check(ashore_outside) },
			.answers = { "2:true:present:ashore:interior -> false", "1:true:present:ashore:exterior -> true" },
			.log = { applied("true", "false") } },
		{ .name = "a file held open without sharing is read once it is let go",
			.start = ini("false", "false"),
			.steps = { { "hold:", ini("false", "true") }, wait(2000), check(ashore_outside), wait(1200),
				check(ashore_outside), { "release", {} }, wait(2000), check(ashore_outside) },
			.answers = { "1:true:present:ashore:exterior -> true", "1:true:present:ashore:exterior -> true",
				"1:true:present:ashore:exterior -> false" },
			.log = { kept + "DKU_C: Parser#0: Loading failed! -> " + followed + " | Permission denied",
				applied("false", "true") } },
		{ .name = "a file held open when the game starts is read once it is let go, its time and size unchanged",
			.start = ini("false", "true"),
			.args = { "--hold-settings", "--answer", "no" },
			.steps = { check(ashore_outside), wait(1200), check(ashore_outside), { "release", {} }, wait(2000),
				check(ashore_outside) },
			.answers = { "1:true:present:ashore:exterior -> true", "1:true:present:ashore:exterior -> true",
				"1:true:present:ashore:exterior -> false" },
			.log = { "critical ini.cpp: DKU_C: Parser#0: Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini",
				"Permission denied", applied("false", "true") },
			.boxes = 1 },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		game.write(game.ini_path(), row.start);
		std::string last_written = row.start;
		auto args = row.args;
		args.insert(args.end(), { "--send", "0" });
		const auto run = game.run(play(game, args, row.steps, last_written));
		const e2e::ShownOnFailure shown(run);
		ASSERT_EQ(run.exit_code, 0u);
		EXPECT_EQ(run.lines_starting("box ").size(), row.boxes);
		EXPECT_EQ(e2e::check_answers(run), row.answers);
		EXPECT_EQ(e2e::log_entries_after_start(), row.log);
		if (row.removed)
			EXPECT_FALSE(std::filesystem::exists(game.ini_path()));
		else
			EXPECT_EQ(game.read(game.ini_path()), last_written);
	}
}

TEST(Reload, TheFileFollowedIsTheOneTheStartReadWhereverTheWorkingFolderMoves)
{
	const struct
	{
		const char* name;
		std::filesystem::path folder;
		const char* while_away;  // the answer to a change saved while the working folder is elsewhere
	} rows[] = {
		{ .name = "a game folder the code page names", .folder = "reload_folder", .while_away = "false" },
		// The full path cannot be named in the code page, so the relative one is read, and only
		// while it names the start's file.
		{ .name = "a game folder outside the code page", .folder = L"reload_\u6e38\u620f", .while_away = "true" },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const e2e::GameFolder game(row.folder);
		game.write(game.ini_path(), ini("false", "false"));
		game.write(
			std::filesystem::path("elsewhere") / "Data" / "SFSE" / "Plugins" / "Orvelline.ini", ini("true", "true"));
		std::string last_written;
		const auto run = game.run(play(game, { "--send", "0" },
			{ { "chdir:elsewhere", {} }, wait(2000), check(ashore_inside), write(ini("false", "true")), wait(2000),
				check(ashore_outside), { "chdir:..", {} }, wait(2000), check(ashore_outside) },
			last_written));
		const e2e::ShownOnFailure shown(run);
		ASSERT_EQ(run.exit_code, 0u);
		EXPECT_EQ(e2e::check_answers(run),
			(std::vector<std::string>{ "2:true:present:ashore:interior -> true",
				std::string("1:true:present:ashore:exterior -> ") + row.while_away,
				"1:true:present:ashore:exterior -> false" }));
		EXPECT_EQ(e2e::log_entries_after_start(), std::vector<std::string>{ applied("false", "true") });
		EXPECT_TRUE(run.lines_starting("game: cannot").empty());
	}
}

TEST(Reload, EightThreadsCheckingWhileTheFileChangesGetTheOldOrTheNewAnswers)
{
	const e2e::GameFolder game("reload_threads");
	game.write(game.ini_path(), ini("false", "false"));
	game.write("new.ini", ini("true", "true"));
	const auto run = game.run({ "--send", "0", "--then", "threads:8", "--then", "wait:1500", "--then", "write:new.ini",
		"--then", "wait:3000", "--then", "join" });
	const e2e::ShownOnFailure shown(run);
	ASSERT_EQ(run.exit_code, 0u);

	// The settings decide only an allowed check ashore (in an interior cell): true before, false
	// after. Every other answer is the same under both.
	const std::regex tally(R"(threads 8 answer=(\w+) ship=(\w+): true (\d+) false (\d+))");
	int kinds = 0;
	for (const auto& line : run.lines_starting("threads 8 ")) {
		std::smatch m;
		ASSERT_TRUE(std::regex_match(line, m, tally)) << line;
		++kinds;
		const bool allowed = m[1] == "true", aboard = m[2] == "aboard";
		const long trues = std::stol(m[3]), falses = std::stol(m[4]);
		if (!allowed)
			EXPECT_EQ(trues, 0) << line;
		else if (aboard)
			EXPECT_EQ(falses, 0) << line;
		else
			EXPECT_TRUE(trues > 0 && falses > 0) << line;
	}
	EXPECT_EQ(kinds, 4);

	// Each thread went from the old answer to the new once, and for good within two seconds
	// of the save.
	double written_at = -1;
	for (const auto& line : run.lines_starting("play "))
		if (line.ends_with(": write:new.ini"))
			written_at = std::stod(line.substr(5));
	ASSERT_GE(written_at, 0);
	const auto changes = captures(run, "threads: most changes",
		R"(threads: most changes of one thread's answer ashore (\d+), last true (\d+) ms, first false (\d+) ms)");
	ASSERT_EQ(changes.size(), 3u);
	EXPECT_EQ(changes[0], "1");
	EXPECT_LT(std::stod(changes[1]), written_at + 2000);
	EXPECT_GT(std::stod(changes[2]), written_at);
	const auto counted = run.lines_starting("threads: check 1 called ");
	ASSERT_EQ(counted.size(), 1u);
	EXPECT_TRUE(counted[0].ends_with("arguments ok")) << counted[0];

	// One look at a time, a second or more apart, and one reading of the change.
	const auto looks = captures(run, "game: the plug-in looked",
		R"(game: the plug-in looked at its settings file (\d+) times from \d+ threads, at most 1 at once, at least (\d+) ms apart)");
	ASSERT_EQ(looks.size(), 2u);
	EXPECT_GE(std::stol(looks[0]), 3);
	EXPECT_GE(std::stol(looks[1]), 1000);
	EXPECT_EQ(e2e::log_entries_after_start(), std::vector<std::string>{ applied("true", "true") });
	EXPECT_TRUE(run.lines_starting("box ").empty());
}
