#include "checks.h"

#include "DKUtil/Config.h"
#include "REL/database.h"
#include "REL/Module.h"
#include "orvelline_version.h"
#include "plugin/hooks.h"
#include "plugin/settings.h"
#include "report_recorder.h"
#include "win/win.h"

#include <fmt/format.h>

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
			if (!present(exe)) {
				report.fail("Game", fmt::format("no {} in {}", game_exe, utf8(folder)),
					"run the check from the game folder, the one that holds Starfield.exe");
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
			if (version != orvelline::game_runtime) {
				report.fail("Game",
					fmt::format("{} {}, but Orvelline patches the code of {}", game_exe, version.to_string("."),
						orvelline::game_runtime.to_string(".")),
					"play the game version Orvelline is made for, or get the Orvelline release for yours");
				return version;
			}
			report.ok("Game", fmt::format("{} {}", game_exe, version.to_string(".")));
			return version;
		}

		// The plug-in asks whether the Steam client library is in the process; beside the
		// game executable is where the game loads it from.
		std::int32_t check_platform(const fs::path& folder, Report& report)
		{
			if (present(folder / "steam_api64.dll")) {
				report.ok("Platform", "Steam (steam_api64.dll beside the game)");
				return 0;
			}
			report.ok("Platform", "Microsoft Store (no steam_api64.dll beside the game)");
			return 1;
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

		// Each reader's fatal report, recorded by the seam, becomes a failed line with its
		// exact text: the same box the game would show.
		template <class F> bool without_fatal(Report& report, std::string_view what, std::string_view fix, F&& step)
		{
			try {
				step();
				return true;
			} catch (const diag::seam::FatalReport& fatal) {
				report.fail(what, fatal.message, fix);
			} catch (const std::ios_base::failure&) {
				report.fail(what, "the file ends early", "download the address library again");
			}
			return false;
		}

		void check_address_library(const fs::path& folder, REL::Version version, std::int32_t platform, Report& report)
		{
			const auto relative = plugins_folder / REL::database::addresslib_name(version, platform);
			const auto path = folder / relative;
			const auto install = fmt::format("install the address library for {} ({}) into {}", version.to_string("."),
				platform == 0 ? "Steam" : "Microsoft Store", utf8(plugins_folder));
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
			if (!without_fatal(report, "Address library", "download the address library again",
					[&] { REL::database::unpack_records(in, header, table, utf8(path)); }))
				return;
			REL::database::sort_by_id(table);
			for (const auto id : plugin::game_ids) {
				if (!without_fatal(report, "Address library",
						"update the address library; if it is current, this game version is not supported yet",
						[&] { (void)REL::database::find(table, id); }))
					return;
			}
			report.ok("Address library", "holds every address Orvelline needs");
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
				diag::seam::recorded_errors().clear();
				file.parser().Parse(nullptr);
				const auto& errors = diag::seam::recorded_errors();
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

	void Report::fail(std::string_view what, std::string_view text, std::string_view fix)
	{
		_failed = true;
		line("[FAIL]", what, text);
		std::fprintf(_out, "       Fix: %.*s\n", static_cast<int>(fix.size()), fix.data());
	}

	fs::path find_game_folder(const char* program)
	{
		std::error_code error;
		const auto here = fs::current_path(error);
		if (present(here / game_exe) || program == nullptr)
			return here;
		const auto beside = fs::absolute(program, error).parent_path();
		const auto game = beside.parent_path().parent_path().parent_path();
		return present(game / game_exe) ? game : here;
	}

	void run_all(const fs::path& game_folder, Report& report)
	{
		// The plug-in resolves its files against the game's working directory, the game folder.
		fs::current_path(game_folder);
		const auto version = check_game(game_folder, report);
		const auto platform = check_platform(game_folder, report);
		check_plugin(game_folder, report);
		if (version)
			check_address_library(game_folder, *version, platform, report);
		check_settings(report);
		std::fprintf(stdout,
			report.failed() ? "Orvelline will not work as configured: see the lines marked [FAIL].\n"
							: "Orvelline will load and act as configured.\n");
	}
}
