#include "checks.h"

#include "DKUtil/Config.h"
#include "REL/database.h"
#include "REL/Module.h"
#include "diag/documents.h"
#include "diag/report_capture.h"
#include "orvelline_version.h"
#include "plugin/hooks.h"
#include "plugin/record.h"
#include "plugin/settings.h"
#include "sites.h"
#include "win/win.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace check
{
	namespace
	{
		const fs::path plugins_folder = fs::path("Data") / "SFSE" / "Plugins";
		constexpr std::string_view game_exe = "Starfield.exe";
		constexpr std::string_view loader_exe = "sfse_loader.exe";
		using REL::database::Platform;
		Boolean* const plugin_settings[]
			= { &settings::no_fast_travel_in_interiors, &settings::no_fast_travel_outside_ship };

		// The printed lines are UTF-8; a name that does not convert still shows, marked.
		std::string utf8(const fs::path& path) { return win::to_utf8(path.native()); }

		bool present(const fs::path& path)
		{
			std::error_code error;
			return fs::exists(path, error);
		}

		std::optional<REL::Version> check_game(const fs::path& folder, Report& report)
		{
			const auto exe = folder / game_exe;
			// A Microsoft Store installation may keep its executable from other programs; the
			// plug-in, inside the game, reads it all the same, so this is nothing to fix.
			if (!std::ifstream(exe, std::ios::binary).is_open()) {
				report.note("Game",
					fmt::format("{} cannot be read here (a Microsoft Store installation may not allow it); the "
								"plug-in reads its version and tests each call site itself when the game starts",
						game_exe));
				report.note("Address library",
					"which file the plug-in needs depends on the game's version, which the check cannot read");
				return std::nullopt;
			}
			std::optional<REL::Version> read;
			try {
				read = REL::read_product_version(exe.wstring());
			} catch (const std::exception&) {
				read.reset();
			}
			if (!read) {
				report.fail("Game", fmt::format("{} has no readable product version", game_exe),
					"verify the game files in Steam or the Xbox app");
				return std::nullopt;
			}
			const auto version = *read;
			if (!plugin::host_loads_on(version))
				report.fail("Game",
					fmt::format("{} {}: the script extender's build for this version does not load Orvelline and "
								"lists it as incompatible in sfse.txt; Orvelline runs on game versions {}",
						game_exe, version.to_string("."), plugin::loading_range_text()),
					fmt::format("remove Orvelline ({}), or play a game version from {}",
						utf8(plugins_folder / "Orvelline.dll"), plugin::loading_range_text()));
			else if (version != orvelline::game_runtime)
				report.ok("Game",
					fmt::format("{} {}; Orvelline is built for {}, so its call sites below decide", game_exe,
						version.to_string("."), orvelline::game_runtime.to_string(".")));
			else
				report.ok("Game", fmt::format("{} {}", game_exe, version.to_string(".")));
			return version;
		}

		// The plug-in asks whether the Steam client library is in the process; beside the
		// game executable is where the game loads it from.
		Platform check_platform(const fs::path& folder, Report& report)
		{
			if (present(folder / "steam_api64.dll")) {
				report.ok("Platform", "Steam (steam_api64.dll beside the game)");
				return Platform::steam;
			}
			report.ok("Platform", "Microsoft Store (no steam_api64.dll beside the game)");
			return Platform::microsoft_store;
		}

		// Only the loader starts the game with the script extender, which loads the plug-ins. The
		// Store's community builds of the script extender need not start the same way, so there
		// its absence is only a warning.
		void check_loader(const fs::path& folder, Platform platform, Report& report)
		{
			if (present(folder / loader_exe)) {
				report.ok("Script extender", loader_exe);
				return;
			}
			const auto text = fmt::format("no {} in the game folder", loader_exe);
			const auto fix = fmt::format(
				"install the script extender into the game folder and start the game through {}", loader_exe);
			if (platform == Platform::steam)
				report.fail("Script extender", text, fix);
			else
				report.warn("Script extender", text, fix);
		}

		// Some guides send players to Documents\My Games\Starfield\Data, where the game finds loose
		// files; the script extender never loads a plug-in from there, and the plug-in reads its
		// settings only below the game folder.
		void check_documents_data(Report& report)
		{
			const auto folder = diag::game_documents_folder() / plugins_folder;
			if (present(folder / "Orvelline.dll"))
				report.warn("Plug-in", fmt::format("{} is never loaded from there", utf8(folder / "Orvelline.dll")),
					fmt::format("delete it there; the plug-in belongs in {} in the game folder", utf8(plugins_folder)));
			if (present(folder / "Orvelline.ini"))
				report.warn("Settings", fmt::format("{} is never read", utf8(folder / "Orvelline.ini")),
					"delete it there and make your edits in the settings file named below");
		}

		void check_plugin(const fs::path& folder, Report& report)
		{
			const auto dll = plugins_folder / "Orvelline.dll";
			if (present(folder / dll))
				report.ok("Plug-in", utf8(dll));
			else
				report.fail("Plug-in", fmt::format("{} is missing", utf8(dll)),
					"unpack the Orvelline archive into the game folder");
		}

		// Each reader's fatal report, captured as a value, becomes a failed line with its exact
		// text: the same box the game would show.
		template <class F> bool without_fatal(Report& report, std::string_view what, std::string_view fix, F&& step)
		{
			try {
				step();
				return true;
			} catch (const diag::FatalReport& fatal) {
				report.fail(what, fatal.message, fix);
			} catch (const std::ios_base::failure&) {
				report.fail(what, "the file ends early", "download the address library again");
			}
			return false;
		}

		void check_address_library(const fs::path& folder, REL::Version version, Platform platform, Report& report)
		{
			const auto relative
				= plugins_folder / REL::database::addresslib_name(version, REL::database::number(platform));
			const auto path = folder / relative;
			const auto install = fmt::format("install the address library for {} ({}) into {}", version.to_string("."),
				REL::database::platform_name(platform), utf8(plugins_folder));
			if (!present(path)) {
				report.fail("Address library", fmt::format("{} is missing", utf8(relative)), install);
				return;
			}
			std::ifstream in(path, std::ios::in | std::ios::binary);
			if (!in) {
				report.fail("Address library", fmt::format("{} cannot be opened", utf8(relative)),
					"close programs that hold the file, and check its permissions");
				return;
			}
			// Libraries of game 1.15 and later have another layout and other IDs; such a file under
			// this version's name is a wrong download, and the reader's own report would send the
			// player after a library of this format, which does not exist.
			std::int32_t format = 0;
			if (in.read(reinterpret_cast<char*>(&format), sizeof format) && format != REL::database::format) {
				report.fail("Address library",
					fmt::format("{} has format {}: it is made for another game version, and its IDs are not the "
								"ones this plug-in uses",
						utf8(relative), format),
					install);
				return;
			}
			in.clear();
			in.seekg(0);
			in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
			REL::database::header_t header;
			if (!without_fatal(report, "Address library", install, [&] { header.read(in); }))
				return;
			if (header.version != version) {
				report.fail("Address library",
					fmt::format("{} is for game version {}", utf8(relative), header.version.to_string(".")), install);
				return;
			}
			report.ok("Address library", fmt::format("{}, {} addresses", utf8(relative), header.address_count));

			std::vector<REL::database::mapping_t> table(header.address_count);
			if (!without_fatal(report, "Address library", "download the address library again", [&] {
					if (!REL::database::unpack_records(in, header, table, utf8(path)))
						REL::database::sort_by_id(table, utf8(path));
				}))
				return;
			for (const auto id : plugin::game_ids) {
				if (!without_fatal(report, "Address library",
						"update the address library; if it is current, this game version is not supported yet",
						[&] { (void)REL::database::find(table, id); }))
					return;
			}
			report.ok("Address library", "holds every address Orvelline needs");
			check_call_sites(
				folder / game_exe, [&](std::uint64_t id) { return REL::database::find(table, id); }, report);
		}

		std::string meaning(const Boolean& setting)
		{
			if (&setting == &settings::no_fast_travel_in_interiors)
				return setting.value() ? "fast travel is refused in interiors unless you are aboard a ship"
									   : "fast travel in interiors is left to the game";
			return setting.value() ? "fast travel is refused unless you are aboard a ship"
								   : "fast travel outside your ship is left to the game";
		}

		// The plug-in's own settings file object gives the path and the parser number (0, the
		// process's first), so each report reads exactly as the game would show it.
		void check_settings(Report& report)
		{
			DKUtil::Config::SettingsFile file("Orvelline.ini");
			for (auto* setting : plugin_settings)
				file.register_setting(*setting, false);
			const auto& path = file.parser().file_path();
			if (!present(fs::path(path))) {
				report.ok("Settings",
					fmt::format(
						"{} is not there yet: the plug-in writes it with the defaults at the next start", path));
			} else {
				diag::captured_errors().clear();
				file.parser().Parse(nullptr);
				const auto& errors = diag::captured_errors();
				if (errors.empty())
					report.ok("Settings", fmt::format("{} reads without a message", path));
				for (const auto& error : errors)
					report.fail("Settings", error,
						"correct the value in Orvelline.ini (true or false); in the game, No plays on with the value "
						"shown below");
			}
			for (const auto* setting : plugin_settings)
				report.ok("Setting",
					fmt::format("{} = {}: {}", setting->key(), setting->value() ? "true" : "false", meaning(*setting)));
		}
	}

	void Report::line(std::string_view tag, std::string_view what, std::string_view text)
	{
		// Multi-line report texts keep their lines, indented under the first.
		std::string body(text);
		for (std::size_t at = 0; (at = body.find('\n', at)) != std::string::npos; at += 8)
			body.replace(at, 1, "\n       ");
		std::fprintf(
			_out, "%-7s%.*s: %s\n", std::string(tag).c_str(), static_cast<int>(what.size()), what.data(), body.c_str());
	}

	void Report::ok(std::string_view what, std::string_view text) { line("[OK]", what, text); }

	void Report::note(std::string_view what, std::string_view text)
	{
		_incomplete = true;
		line("[INFO]", what, text);
	}

	void Report::fail(std::string_view what, std::string_view text, std::string_view fix)
	{
		_failed = true;
		line("[FAIL]", what, text);
		fix_line(fix);
	}

	void Report::warn(std::string_view what, std::string_view text, std::string_view fix)
	{
		line("[WARN]", what, text);
		fix_line(fix);
	}

	void Report::fix_line(std::string_view fix)
	{
		std::fprintf(_out, "       Fix: %.*s\n", static_cast<int>(fix.size()), fix.data());
	}

	GameSearch find_game_folder(const char* program)
	{
		std::error_code error;
		GameSearch search;
		search.looked_in.push_back(fs::current_path(error));
		if (program != nullptr) {
			const auto above = fs::absolute(program, error).parent_path().parent_path().parent_path().parent_path();
			if (above != search.looked_in.front())
				search.looked_in.push_back(above);
		}
		for (const auto& folder : search.looked_in) {
			if (present(folder / game_exe)) {
				search.found = folder;
				break;
			}
		}
		return search;
	}

	void report_no_game(const GameSearch& search, Report& report)
	{
		constexpr const char* whence[] = { "the folder the check runs from", "three folders above the check's folder" };
		std::string text = fmt::format("no {} where the check looked:", game_exe);
		for (std::size_t i = 0; i < search.looked_in.size(); ++i)
			text += fmt::format("\n{} ({})", utf8(search.looked_in[i]), whence[i]);
		report.fail("Game", text,
			"run the check from the game folder, the one that holds Starfield.exe; with a mod manager, add it to the "
			"manager as an executable that starts in the game folder");
		std::fprintf(stdout, "Nothing else was checked: the check needs the game folder.\n");
	}

	void run_all(const fs::path& game_folder, Report& report)
	{
		// The plug-in resolves its files against the game's working directory, the game folder.
		fs::current_path(game_folder);
		const auto version = check_game(game_folder, report);
		const auto platform = check_platform(game_folder, report);
		check_loader(game_folder, platform, report);
		check_plugin(game_folder, report);
		check_documents_data(report);
		if (version && plugin::host_loads_on(*version)) {
			check_address_library(game_folder, *version, platform, report);
		} else if (version) {
			// The game line has said it all: on this version none of the plug-in's code runs.
			const auto unchecked
				= fmt::format("not checked: on game version {} nothing of Orvelline runs", version->to_string("."));
			report.note("Address library", unchecked);
			report.note("Call sites", unchecked);
		}
		check_settings(report);
		std::fputs(report.failed() ? "Orvelline will not work as configured: see the lines marked [FAIL].\n"
				: report.incomplete()
				? "Nothing that the check could see stands in Orvelline's way; the lines marked [INFO] say what it "
				  "could not check.\n"
				: "Orvelline will load and act as configured.\n",
			stdout);
	}
}
