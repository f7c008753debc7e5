#pragma once
// The check's one way to the player: every finding, fix and closing line goes through a Report,
// which marks and indents them and keeps the verdict.

#include <cstdio>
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
		// The closing line where the check could not go on.
		void stop(std::string_view text);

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

}
