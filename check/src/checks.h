#pragma once
// The installation check's steps, each printing one line per finding.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check
{
	class Report
	{
	public:
		explicit Report(std::FILE* out) : _out(out) { }

		void ok(std::string_view what, std::string_view text);
		// A finding that asks nothing of the player.
		void info(std::string_view what, std::string_view text);
		// Something the check could not find out, which is no problem by itself; the last line
		// names it among what was left unchecked.
		void note(std::string_view what, std::string_view text);
		// A problem and what the player can do about it.
		void fail(std::string_view what, std::string_view text, std::string_view fix);
		// A finding that need not stop Orvelline, and what the player can do about it.
		void warn(std::string_view what, std::string_view text, std::string_view fix);
		// Every setting is false, as `all_off` says it: Orvelline loads and changes nothing until one in
		// `file` is true; `missing` when the file is not there yet.
		void changes_nothing(std::string_view file, std::string_view all_off, bool missing)
		{
			_changes_nothing = file;
			_all_off = all_off;
			_settings_missing = missing;
		}
		[[nodiscard]] bool failed() const noexcept { return _failed; }
		// The closing line: the verdict, and what was left unchecked.
		void close();

	private:
		void line(std::string_view tag, std::string_view what, std::string_view text);
		void fix_line(std::string_view fix);

		std::FILE* _out;
		bool _failed = false;
		bool _warned = false;
		std::vector<std::string> _unchecked;
		std::string _changes_nothing;  // the file to edit, when every setting is false
		std::string _all_off;
		bool _settings_missing = false;
	};

	struct GameSearch
	{
		// The working directory, then the folder three levels above the program, where the game
		// folder is when the check sits in Data\SFSE\Plugins.
		std::vector<std::filesystem::path> looked_in;
		// The first of them that holds Starfield.exe; else the game folder near a copy of the
		// archive unpacked in the wrong place.
		std::optional<std::filesystem::path> found;
		// The check's own path, absolute; empty when the system does not give it.
		std::filesystem::path program;
	};

	// `program`: the check's own path, as the system gives it.
	GameSearch find_game_folder(const std::filesystem::path& program);

	void report_no_game(const GameSearch& search, Report& report);

	void run_all(const GameSearch& search, Report& report);
}
