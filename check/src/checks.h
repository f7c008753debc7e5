#pragma once
// The installation check's steps, each printing one line per finding.

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace check
{
	class Report
	{
	public:
		explicit Report(std::FILE* out) : _out(out) { }

		void ok(std::string_view what, std::string_view text);
		// Something the check could not find out, which is no problem by itself.
		void note(std::string_view what, std::string_view text);
		// A problem and what the player can do about it.
		void fail(std::string_view what, std::string_view text, std::string_view fix);
		[[nodiscard]] bool failed() const noexcept { return _failed; }

	private:
		void line(std::string_view tag, std::string_view what, std::string_view text);

		std::FILE* _out;
		bool _failed = false;
	};

	// The working directory when it holds Starfield.exe, else the game folder three levels
	// above the program (Data\SFSE\Plugins), else the working directory.
	std::filesystem::path find_game_folder(const char* program);

	void run_all(const std::filesystem::path& game_folder, Report& report);
}
