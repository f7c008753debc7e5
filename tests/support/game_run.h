#pragma once
// Runs the stand-in game in a folder of its own and collects what a user would see: the exit
// code (full 32 bits, which the wine command would cut to 8), standard output and error, the
// files it left and the plug-in's log.

#include "failures.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e
{
	struct GameRun
	{
		std::uint32_t exit_code = 0;
		std::string out;
		std::string err;
		bool timed_out = false;

		[[nodiscard]] bool has_line(std::string_view line) const;
		// Lines of standard output that start with the prefix.
		[[nodiscard]] std::vector<std::string> lines_starting(std::string_view prefix) const;
	};

	// A game folder below the build tree (build/<tree>/e2e-work/<name>), emptied on creation,
	// holding Data\SFSE\Plugins\Orvelline.dll. It is removed at its end when no check failed
	// meanwhile; after a failure it stays, and its path is printed, for a look at what the run
	// left. A full run makes some 130 of them.
	class GameFolder
	{
	public:
		explicit GameFolder(const std::filesystem::path& name);
		~GameFolder();
		GameFolder(GameFolder&& other) noexcept;
		GameFolder(const GameFolder&) = delete;
		GameFolder& operator=(const GameFolder&) = delete;
		GameFolder& operator=(GameFolder&&) = delete;

		[[nodiscard]] const std::filesystem::path& root() const { return _root; }
		[[nodiscard]] std::filesystem::path plugins() const { return _root / "Data" / "SFSE" / "Plugins"; }
		[[nodiscard]] std::filesystem::path ini_path() const { return plugins() / "Orvelline.ini"; }

		// Writes a file of its own, also where a linked one stood.
		void write(const std::filesystem::path& relative, std::string_view bytes) const;
		// Puts the bin folder's file at relative as a hard link, a copy where the file system has
		// none: the debugging build's binaries are tens of megabytes, too many to copy into every
		// folder. Only for a file no test changes in place (write() replaces a link, but a
		// resource update or a program writing into it would change the build's own).
		void link(const std::filesystem::path& bin_file, const std::filesystem::path& relative) const;
		[[nodiscard]] std::string read(const std::filesystem::path& relative) const;

		// Runs bin\<exe>, or exe itself when it is an absolute path, with the folder (or its
		// subfolder from) as working directory.
		GameRun run(const std::vector<std::string>& args, const std::string& exe = "standin-game.exe",
			const std::filesystem::path& from = {}) const;
		// Runs the program at its absolute path, which may hold any name the file system does.
		GameRun run_at(const std::filesystem::path& exe, const std::vector<std::string>& args,
			const std::filesystem::path& from = {}) const;
		// Copies the stand-in game and the Steam library into the folder and runs the game from
		// there, as a player's game runs from its own folder.
		GameRun run_installed(const std::vector<std::string>& args) const;
		// Runs bin\<exe> as a double-click does, with a console of its own, whose input has
		// already ended.
		GameRun run_in_own_console(const std::string& exe) const;

	private:
		GameRun run_program(const std::filesystem::path& exe_path, const std::vector<std::string>& args,
			const std::filesystem::path& from, bool own_console = false) const;

		std::filesystem::path _root;
		FailureMark _mark;
	};

	// The folder of the test executables, Orvelline.dll and the stand-in game.
	std::filesystem::path bin_folder();
	// The prefix's Documents\My Games\Starfield.
	std::filesystem::path game_documents_folder();
	// Where the plug-in writes its log: below the prefix's Documents folder.
	std::filesystem::path log_path();
	std::string read_file(const std::filesystem::path& path);
	std::vector<std::string> split_lines(const std::string& text, std::string_view eol = "\n");

	// The log's entries after the two of the start, as "level file: message".
	std::vector<std::string> log_entries_after_start();
	// "SITE:ANSWER:PLAYER:SHIP:CELL -> RESULT" for each fast-travel check the game printed.
	std::vector<std::string> check_answers(const GameRun& run);
}
