#pragma once
// The game folder the installation check's tests start from, and the check run in it.

#include "REL/Platform.h"
#include "REL/Version.h"
#include "game_run.h"
#include "game_versions.h"
#include "orvelline/names.h"

#include <array>
#include <filesystem>
#include <map>
#include <string>

namespace check_fixture
{
	using e2e::game_versions::target;
	inline const std::string target_text = e2e::game_versions::text(target);

	// The address library of a version in the plug-ins folder, as the check names it: on Steam
	// by default, else with the platform's number.
	std::string library_path(
		REL::Version version = target, REL::database::Platform platform = REL::database::Platform::steam);
	inline const std::string addrlib = library_path();

	// The script extender's runtime that its loader starts for a version, "sfse_1_10_32.dll"
	// for 1.10.32.0 on Steam.
	std::string runtime(
		REL::Version version = target, REL::database::Platform platform = REL::database::Platform::steam);
	// The first three parts, as the script extender's builds are named: "1.10.32".
	std::string three_parts(REL::Version version = target);
	// The script extender's release built for a version, from the check's own table: "0.2.6".
	std::string sfse_release(REL::Version version = target);
	// Two game versions other than the target that the script extender loads the plug-in on,
	// each with a release of its own: those of the releases nearest the target's in the table,
	// the one before and the one after it where the table has both.
	std::array<REL::Version, 2> other_loading();

	// "Call site 1 (ID 153381 + 0xC3)": a site as the check's lines name it, 1 or 2.
	std::string site_name(int site);

	// A game folder as after the first start: Starfield.exe, the Steam library and the script
	// extender's loader and runtime beside it, the plug-in and the check, and the address library
	// and INI that the first start wrote. The check only looks for the loader and the runtime, so
	// empty files stand in for them.
	e2e::GameFolder installed(const std::filesystem::path& name);

	// Gives the game folder's Starfield.exe another version, and its address library and the
	// script extender's runtime the same: the same code under another version's name.
	void set_game_version(const e2e::GameFolder& game, const std::string& version);

	// The check at its path, started in the folder or its subfolder from. The console writes CR
	// LF line ends; the lines are what the tests compare.
	e2e::GameRun run_check_at(
		const e2e::GameFolder& folder, const std::filesystem::path& check, const std::filesystem::path& from = {});

	// The check as installed, from the game folder; from the build's folder once a case has taken
	// the installed one away.
	e2e::GameRun run_check(const e2e::GameFolder& game);

	// What the check says of the plug-in's settings, over its list of them (settings_said.cpp).
	// A "Setting:" line for each setting, in the list's order, with the value given for its key,
	// else its default; a key the list lacks gets a line that says so.
	std::string setting_lines(const std::map<std::string, bool>& values = {});
	// "both settings are false" for two, "all three of the settings are false" for three: "its
	// settings" with its.
	std::string all_false(bool its = false);
	// The file the plug-in writes, each line indented and ending in LF, and the count of its lines
	// as a word.
	std::string default_file(const std::string& indent);
	std::string default_file_line_count();
}
