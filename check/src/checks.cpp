#include "checks.h"

#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/ini.h"
#include "REL/database.h"
#include "REL/ProductVersion.h"
#include "diag/documents.h"
#include "diag/report_capture.h"
#include "orvelline_version.h"
#include "plugin/game.h"
#include "plugin/names.h"
#include "plugin/record.h"
#include "plugin/settings.h"
#include "keys.h"
#include "places.h"
#include "script_extender.h"
#include "sites.h"
#include "win/file.h"
#include "words.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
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
		const fs::path plugins_folder(plugin::names::plugins_folder);
		constexpr std::string_view game_exe = plugin::names::game_exe;
		constexpr std::string_view loader_exe = plugin::names::loader_exe;
		using REL::database::Platform;

		struct GameLine
		{
			std::optional<REL::Version> version;
			// Why the address library and the call sites cannot be checked; empty when they can.
			std::string unchecked;
			// Why the call sites cannot, where that differs.
			std::string sites_unchecked = {};
			// False where the script extender does not load the plug-in: then no setting matters.
			bool runs = true;
		};

		GameLine check_game(const fs::path& folder, Report& report)
		{
			const auto exe = folder / game_exe;
			// A Microsoft Store installation may keep its executable from other programs; the
			// plug-in, inside the game, reads it all the same, so this is nothing to fix.
			if (!std::ifstream(exe, std::ios::binary).is_open()) {
				report.note("Game",
					fmt::format("{} cannot be read here (a Microsoft Store installation may not allow it); the "
								"plug-in reads its version and tests each call site itself when the game starts",
						game_exe));
				return { std::nullopt,
					fmt::format("not checked: it depends on {}, which cannot be read here", game_exe) };
			}
			std::optional<REL::Version> read;
			try {
				read = REL::read_product_version(exe.wstring());
			} catch (const std::exception&) {
				read.reset();
			}
			// A download or copy cut short loses the version with the sections after the code.
			// Without the version nothing tells whether the script extender loads Orvelline at all,
			// so that is a failure; the game's own repair brings back all the check missed.
			if (const auto cut = read ? std::nullopt : incomplete(exe)) {
				report.fail("Game", *cut, "verify the game files in Steam or the Xbox app, or install the game again");
				return { std::nullopt,
					fmt::format("not checked: {} is incomplete, so there is no game version to pick it by", game_exe),
					fmt::format("not checked: {} is incomplete; the plug-in tests them itself when the game starts",
						game_exe) };
			}
			if (!read) {
				report.fail("Game", fmt::format("{} has no readable product version", game_exe),
					"verify the game files in Steam or the Xbox app");
				return { std::nullopt, "not checked: it depends on the game's version, which the check cannot read" };
			}
			const auto version = *read;
			if (!plugin::host_loads_on(version)) {
				report.fail("Game",
					fmt::format("{} {}: the script extender does not load Orvelline on this game version and lists "
								"it as incompatible in sfse.txt, so nothing of Orvelline runs and its settings change "
								"nothing; Orvelline runs on game versions {} only",
						game_exe, version.to_string("."), loading_range_text()),
					fmt::format("there is none on this game version: no setting, file or other build makes Orvelline "
								"run on it; you may remove Orvelline's files from {} ({}), which do nothing here",
						utf8(plugins_folder), fmt::join(orvelline::names::installed_files, ", ")));
				// The game line has said it all: on this version none of the plug-in's code runs.
				return { .version = version,
					.unchecked
					= fmt::format("not checked: on game version {} nothing of Orvelline runs", version.to_string(".")),
					.runs = false };
			}
			if (version != orvelline::game_runtime)
				report.ok("Game",
					fmt::format("{} {}; Orvelline is built for {}, so its call sites below decide", game_exe,
						version.to_string("."), orvelline::game_runtime.to_string(".")));
			else
				report.ok("Game", fmt::format("{} {}", game_exe, version.to_string(".")));
			return { version, {} };
		}

		// The plug-in asks whether the Steam client library is in the process; beside the
		// game executable is where the game loads it from.
		Platform check_platform(const fs::path& folder, Report& report)
		{
			if (present(folder / plugin::names::steam_client)) {
				report.ok("Platform", fmt::format("Steam ({} beside the game)", plugin::names::steam_client));
				return Platform::steam;
			}
			report.ok("Platform", fmt::format("Microsoft Store (no {} beside the game)", plugin::names::steam_client));
			return Platform::microsoft_store;
		}

		// Where the script extender's builds come from, as the players' guides name it.
		constexpr std::string_view sfse_source
			= "from https://sfse.silverlock.org or https://www.nexusmods.com/starfield/mods/106";

		// The script extender's loader does not start the Microsoft Store game, and no build of
		// it is made for that game: there is nothing to install, only the fact to tell.
		void check_store(Report& report)
		{
			report.warn("Script extender",
				fmt::format("the script extender's own {} does not start the Microsoft Store game: it stops with "
							"\"The Windows Store (gamepass) version of Starfield is not supported.\", and there "
							"is no build of it for that game",
					loader_exe),
				"none from Orvelline: it loads only where a script extender starts the game and loads it; the "
				"script extender and Orvelline work on the Steam game");
		}

		// The build of the script extender to install for a game version, and where it comes from.
		std::string build_for(REL::Version version)
		{
			const auto short_version = fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
			const auto release = script_extender_release(version);
			return release
				? fmt::format("SFSE {}, the build for game version {}, {}", *release, short_version, sfse_source)
				: fmt::format("the script extender's build for game version {}, {}", short_version, sfse_source);
		}

		// Only the loader starts the game with the script extender, which loads the plug-ins.
		// Answers whether the loader is there.
		bool check_loader(const fs::path& folder, std::optional<REL::Version> version, Report& report)
		{
			if (present(folder / loader_exe)) {
				report.ok("Script extender", loader_exe);
				return true;
			}
			const auto build = version && script_extender_release(*version)
				? fmt::format("{}, into the game folder: its {} and {} go beside {}", build_for(*version), loader_exe,
					runtime_dll_name(*version, Platform::steam), game_exe)
				: fmt::format("the script extender's build for your game version, {}, into the game folder, beside {}",
					sfse_source, game_exe);
			report.fail("Script extender", fmt::format("no {} in the game folder", loader_exe),
				fmt::format("install {}; then start the game through {}", build, loader_exe));
			return false;
		}

		// The loader starts the runtime built for one game version and platform, by its name: a
		// script extender for another version is the commonest reason why no plug-in loads after
		// a game update.
		void check_runtime(const fs::path& folder, REL::Version version, Platform platform, Report& report)
		{
			const auto wanted = runtime_dll_name(version, platform);
			if (present(folder / wanted)) {
				report.ok("Script extender",
					fmt::format("{}, the runtime for game version {}", wanted, version.to_string(".")));
				return;
			}
			std::vector<std::string> others;
			std::error_code error;
			for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
				const auto name = utf8(it->path().filename());
				if (const auto other = parse_runtime_dll_name(name))
					others.push_back(fmt::format("{}: SFSE for {}{}", name, other->game.to_string("."),
						other->platform == platform              ? ""
							: other->platform == Platform::steam ? " on Steam"
																 : " on the Microsoft Store"));
			}
			std::sort(others.begin(), others.end());
			const auto missing = fmt::format("no {}, the runtime that {} starts for game version {} ({})", wanted,
				loader_exe, version.to_string("."), REL::database::platform_name(platform));
			const auto text = others.empty()
				? fmt::format("{}, nor any other beside it", missing)
				: fmt::format("{}; beside it there is:\n{}", missing, fmt::join(others, "\n"));
			report.fail("Script extender", text,
				fmt::format("install {}, into the game folder: its {} and {} go beside {}", build_for(version),
					loader_exe, wanted, game_exe));
		}

		// The settings that a copy of Orvelline.ini turns on, read by the plug-in's own parser into
		// settings of their own, so that the game's stay those of the copy it reads. None for a
		// copy that is not there or not read.
		std::vector<std::string_view> rules_in(const fs::path& path)
		{
			namespace config = DKUtil::Config::detail;
			std::vector<std::string_view> on;
			win::file_reader file(path.native());
			if (!file.is_open())
				return on;
			std::string bytes;
			char chunk[4096];
			for (std::size_t got; (got = file.read(chunk, sizeof chunk)) > 0;)
				bytes.append(chunk, got);
			std::deque<Boolean> own;
			config::SettingsTable table;
			for (const auto& entry : settings::registered) {
				own.emplace_back(entry.setting.key(), entry.setting.section());
				config::register_setting(table, own.back(), entry.default_value);
			}
			config::Ini parser(1, utf8(path), plugin::names::settings_file.data(), "", table);
			std::vector<config::Problem> ignored;
			parser.report_into(&ignored);
			parser.Parse(config::settings_text_of(std::move(bytes)));
			for (std::size_t i = 0; i < own.size(); ++i)
				if (own[i].value())
					on.push_back(settings::registered[i].setting.key());
			return on;
		}

		// The rules that an unread copy holds and the read one lacks: a rule the player wrote that
		// does nothing.
		std::vector<std::string_view> rules_lost(const fs::path& unread, const fs::path& read)
		{
			const auto read_on = rules_in(read);
			std::vector<std::string_view> lost;
			for (const auto key : rules_in(unread))
				if (std::find(read_on.begin(), read_on.end(), key) == read_on.end())
					lost.push_back(key);
			return lost;
		}

		std::string rules_text(const std::vector<std::string_view>& keys)
		{
			std::vector<std::string> lines;
			for (const auto key : keys)
				lines.push_back(fmt::format("{} = true", key));
			return fmt::format("{}", fmt::join(lines, " and "));
		}

		// Some guides send players to Documents\My Games\Starfield\Data, where the game finds loose
		// files; the script extender never loads a plug-in from there, and the plug-in reads its
		// settings only below the game folder. Some mod managers, though, make that folder (or one
		// in it) a second name of the game's own: what stands there is then the installed copy.
		void check_documents_data(const fs::path& folder, const std::string& settings, bool runs, Report& report)
		{
			const fs::path documents = diag::game_documents_folder();
			const auto linked = [&](const fs::path& relative) {
				if (!same_file(documents / relative, folder / relative))
					return false;
				report.info("Plug-in",
					fmt::format("{} is the game folder's {} under another name (a link, a junction or a mount): "
								"what lies there is the installed copy, to be left where it is",
						utf8(documents / relative), utf8(relative)));
				return true;
			};
			for (const auto& relative :
				{ plugins_folder.parent_path().parent_path(), plugins_folder.parent_path(), plugins_folder })
				if (linked(relative))
					return;
			// Without the game's own copy, the plug-in line has told what to move.
			const auto dll = plugins_folder / plugin::names::plugin_file;
			if (present(folder / dll) && present(documents / dll) && !linked(dll))
				report.warn("Plug-in", fmt::format("{} is never loaded from there", utf8(documents / dll)),
					fmt::format("delete it there; the plug-in belongs in {} in the game folder", utf8(plugins_folder)));
			// Where the plug-in never runs, no settings file matters.
			const auto ini = plugins_folder / plugin::names::settings_file;
			if (!runs || !present(documents / ini) || linked(ini))
				return;
			const auto fix = present(folder / ini)
				? fmt::format("make your edits in {}, then delete the copy in Documents", settings)
				: fmt::format("move it into {} in the game folder, where the plug-in reads it", utf8(plugins_folder));
			if (const auto lost = rules_lost(documents / ini, folder / ini); !lost.empty())
				report.fail("Settings",
					fmt::format("{} is never read, and it holds {}, which the copy the game reads, {}, does not: the "
								"rule written there is not applied",
						utf8(documents / ini), rules_text(lost), settings),
					fix);
			else
				report.warn("Settings", fmt::format("{} is never read", utf8(documents / ini)), fix);
		}

		void check_plugin(const fs::path& folder, const fs::path& program, Report& report)
		{
			const auto dll = plugins_folder / plugin::names::plugin_file;
			if (present(folder / dll)) {
				report.ok("Plug-in", utf8(dll));
				return;
			}
			const auto missing = fmt::format("{} is missing", utf8(dll));
			const auto misplaced = find_misplaced(program);
			const Misplaced in_documents{ Misplaced::Kind::documents,
				fs::path(diag::game_documents_folder()) / orvelline::names::data_folder, folder };
			if (misplaced && misplaced->kind == Misplaced::Kind::documents) {
				const Misplaced placed{ Misplaced::Kind::documents, misplaced->data, folder };
				report.fail("Plug-in", fmt::format("{}: {}", missing, misplaced_text(placed)), move_fix(placed));
			} else if (misplaced && same_file(misplaced->game, folder)) {
				report.fail(
					"Plug-in", fmt::format("{}: {}", missing, misplaced_text(*misplaced)), move_fix(*misplaced));
			} else if (present(in_documents.data / orvelline::names::plugins_below_data / plugin::names::plugin_file)) {
				report.fail(
					"Plug-in", fmt::format("{}: {}", missing, misplaced_text(in_documents)), move_fix(in_documents));
			} else if (!present(folder / plugins_folder)) {
				report.fail("Plug-in", fmt::format("{}: there is no {} folder", missing, utf8(plugins_folder)),
					"unpack the Orvelline archive into the game folder, the one that holds Starfield.exe, so that its "
					"Data folder joins the game's");
			} else {
				report.fail("Plug-in", missing,
					"unpack the Orvelline archive into the game folder again, or with a mod manager enable the mod");
			}
		}

		// The libraries for other game versions or platforms that lie in the folder, one a line.
		std::vector<std::string> other_libraries(const fs::path& folder)
		{
			std::vector<std::string> others;
			std::error_code error;
			for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
				const auto name = utf8(it->path().filename());
				if (const auto other = REL::database::parse_addresslib_name(name))
					others.push_back(fmt::format("{}: for game version {} ({})", name, other->version.to_string("."),
						REL::database::platform_name(other->platform)));
			}
			std::sort(others.begin(), others.end());
			return others;
		}

		// Whether the library served to find the call sites, which then have their lines.
		bool check_address_library(const fs::path& folder, REL::Version version, Platform platform, Report& report)
		{
			const auto relative = plugins_folder / REL::database::addresslib_name(version, platform);
			const auto path = folder / relative;
			const auto wanted = fmt::format(
				"the address library for {} ({})", version.to_string("."), REL::database::platform_name(platform));
			const auto install = fmt::format("install Address Library for SFSE Plugins, from "
											 "https://www.nexusmods.com/starfield/mods/3256, in its file for {} ({}), "
											 "into {}",
				version.to_string("."), REL::database::platform_name(platform), utf8(plugins_folder));
			if (!present(path)) {
				const auto others = other_libraries(folder / plugins_folder);
				report.fail("Address library",
					others.empty() ? fmt::format("{} is missing", utf8(relative))
								   : fmt::format("{} is missing; the folder holds the address library of another "
												 "game version or platform:\n{}",
									   utf8(relative), fmt::join(others, "\n")),
					install);
				return false;
			}
			std::ifstream in(path, std::ios::in | std::ios::binary);
			if (!in) {
				report.fail("Address library", fmt::format("{} cannot be opened", utf8(relative)),
					"close programs that hold the file, and check its permissions");
				return false;
			}
			// The plug-in's own reader; its reports, captured as values, name the file here.
			std::vector<REL::database::mapping_t> table;
			REL::database::library_read read;
			const auto damaged = [&](std::string_view what) {
				report.fail("Address library", fmt::format("{}: {}", utf8(relative), what),
					"download the address library again");
				return false;
			};
			try {
				std::error_code error;
				const auto size = fs::file_size(path, error);
				read = REL::database::read_library(in, version, utf8(path), [&](const REL::database::header_t& header) {
					// Each record takes a byte at least: a count beyond the file's size is a file
					// cut short, not a table to make room for.
					if (!error && header.address_count > size)
						throw REL::database::short_read();
					table.resize(header.address_count);
					return REL::database::records_place{ table };
				});
			} catch (const diag::FatalReport& fatal) {
				return damaged(fatal.message);
			} catch (const REL::database::short_read&) {
				return damaged("the file ends early");
			}
			using refusal = REL::database::library_read::refusal;
			// Libraries of game 1.15 and later have another layout and other IDs; such a file under
			// this version's name is a wrong download, and the reader's own report would send the
			// player after a library of this format, which does not exist.
			if (read.refused == refusal::other_format) {
				report.fail("Address library",
					fmt::format("{} has format {}: it is made for another game version, and its IDs are not the "
								"ones this plug-in uses",
						utf8(relative), static_cast<std::int32_t>(read.format)),
					install);
				return false;
			}
			if (read.refused == refusal::other_version) {
				report.fail("Address library",
					fmt::format("{} is for game version {}", utf8(relative), read.header.version.to_string(".")),
					fmt::format("replace it with {}", wanted));
				return false;
			}
			report.ok("Address library", fmt::format("{}, {} addresses", utf8(relative), read.header.address_count));

			for (const auto id : plugin::game_ids) {
				try {
					(void)REL::database::find(table, id);
				} catch (const diag::FatalReport& fatal) {
					report.fail("Address library", fatal.message,
						"update the address library; if it is current, this game version is not supported yet");
					return false;
				}
			}
			report.ok("Address library", "holds every address Orvelline needs");
			check_call_sites(
				folder / game_exe, [&](std::uint64_t id) { return REL::database::find(table, id); }, report);
			return true;
		}

		// What stands at the settings path when the reader cannot load it, and what to do about it.
		std::string unreadable_fix(const fs::path& path, const std::string& copy)
		{
			constexpr std::string_view fresh
				= "; the plug-in then writes a fresh one with the defaults at the next start";
			std::error_code error;
			if (fs::is_directory(path, error))
				return fmt::format("remove the folder that stands where the settings file belongs, {}{}", copy, fresh);
			if (!win::file_reader(path.native()).is_open())
				return fmt::format(
					"give your account read access to {} and close programs that hold it open, or remove it{}", copy,
					fresh);
			return fmt::format("save {} again as plain text (UTF-8 or ANSI), or remove it{}", copy, fresh);
		}

		// The fix for one report of the reader, by its kind.
		std::string settings_fix(
			const DKUtil::Config::detail::Problem& problem, const fs::path& path, const std::string& copy)
		{
			using Kind = DKUtil::Config::detail::ProblemKind;
			switch (problem.kind) {
			case Kind::load_failed: return unreadable_fix(path, copy);
			case Kind::nul_bytes:
				return fmt::format(
					"open {} in Notepad and save it again as UTF-8 (Save As, then UTF-8 under Encoding)", copy);
			case Kind::value_mismatch:
				return fmt::format("write true or false (or 1 or 0) as the value of {} {}{}; in the game, No plays on "
								   "with the value shown below",
					problem.key, problem.line ? fmt::format("on line {} of ", problem.line) : std::string("in "), copy);
			default:
				return "close other programs and start the check again; in the game, No plays on with the values "
					   "shown below";
			}
		}

		// Whether a file can be made in the folder, tried with a file made and removed again; the
		// C library's reason when it cannot.
		std::optional<std::string> cannot_write_in(const fs::path& folder)
		{
			for (int n = 0; n < 100; ++n) {
				const auto probe = folder / fmt::format("orvelline-check-{}.tmp", n);
				if (present(probe))
					continue;
				errno = 0;
				std::FILE* file = ::_wfopen(probe.c_str(), L"wb");
				if (!file)
					return std::string(std::strerror(errno));
				std::fclose(file);
				std::error_code error;
				fs::remove(probe, error);
				return std::nullopt;
			}
			return std::nullopt;
		}

		// The file the plug-in writes when nothing is there, in its own words: its parser's
		// document filled with the defaults.
		std::string default_lines(DKUtil::Config::detail::Ini& parser)
		{
			std::vector<DKUtil::Config::detail::Problem> ignored;
			parser.report_into(&ignored);
			parser.Generate();
			std::string text;
			parser.document().Save(text, false);
			std::erase(text, '\r');
			while (text.ends_with('\n'))
				text.pop_back();
			return text;
		}

		// With no file yet, the plug-in writes one at the next start; where it cannot, the game
		// shows a box at every start. Answers whether it can.
		bool check_settings_folder(DKUtil::Config::detail::Ini& parser, const std::string& copy, Report& report)
		{
			const auto& path = parser.file_path();
			const auto folder = fs::path(path).parent_path();
			const auto why = present(folder) ? cannot_write_in(folder) : std::nullopt;
			if (!why) {
				report.ok("Settings",
					fmt::format(
						"{} is not there yet: the plug-in writes it with the defaults at the next start", path));
				return true;
			}
			report.fail("Settings",
				fmt::format("{} is not there yet, and the plug-in cannot write it: no file can be made in {} ({}), so "
							"the game shows a \"Writing file failed!\" box at every start",
					path, utf8(folder), *why),
				fmt::format("make the folder {} writable for your account, and the plug-in writes {} at the next "
							"start: in the folder's Properties, clear Read-only under Attributes, and under "
							"Security give your account Write access; where Windows Security's Controlled folder "
							"access guards the folder, allow Starfield.exe there (Virus & threat protection, "
							"Ransomware protection)",
					utf8(folder), copy));
			return false;
		}

		// Where the check asks for an edit of a file that is not there yet: how it comes to be.
		std::string when_not_there(DKUtil::Config::detail::Ini& parser)
		{
			const auto lines = default_lines(parser);
			return fmt::format("; {} is not there yet: start the game once through the script extender, which "
							   "writes it, or copy the {} of the rule you want from a folder in the archive's fomod "
							   "folder into {}, or make it with these {} lines and set one to true:\n{}",
				plugin::names::settings_file, plugin::names::settings_file, utf8(plugins_folder),
				number_word(std::count(lines.begin(), lines.end(), '\n') + 1), lines);
		}

		// The plug-in opens its log truncated, and makes it (and its folder) when it is missing:
		// an existing log must open for writing, else the nearest folder there is must take a file.
		void check_log_folder(Report& report)
		{
			const fs::path folder = diag::log_folder();
			const auto log = folder / orvelline::names::log_file;
			const auto fix_for = [](const fs::path& where) {
				return fmt::format("give your account write access to {}; where Windows Security's Controlled folder "
								   "access guards Documents, allow Starfield.exe there (Virus & threat protection, "
								   "Ransomware protection)",
					utf8(where));
			};
			if (present(log)) {
				errno = 0;
				// Appending writes nothing, and keeps the last game's log as it is.
				if (std::FILE* file = ::_wfopen(log.c_str(), L"ab"))
					std::fclose(file);
				else
					report.warn("Log",
						fmt::format("{} cannot be written ({}): Orvelline plays on, but leaves no log", utf8(log),
							std::strerror(errno)),
						fix_for(log));
				return;
			}
			auto nearest = folder;
			while (!present(nearest) && nearest.has_relative_path())
				nearest = nearest.parent_path();
			if (!nearest.is_absolute())
				return;
			if (const auto why = cannot_write_in(nearest))
				report.warn("Log",
					fmt::format("no file can be made in {} ({}): Orvelline plays on, but leaves no {} in {}",
						utf8(nearest), *why, orvelline::names::log_file, utf8(folder)),
					fix_for(nearest));
		}

		// Files that the player may edit for Orvelline.ini, and that the plug-in never reads; named
		// below the game folder where they lie in its plug-in folder, else in full.
		void check_misnamed(const fs::path& game_folder, const std::vector<fs::path>& folders, Report& report)
		{
			const auto& wanted = plugin::names::settings_file;
			for (const auto& folder : folders) {
				for (const auto& misnamed : misnamed_settings(folder)) {
					const auto shown = folder == game_folder / plugins_folder
						? utf8(plugins_folder / misnamed.path.filename())
						: utf8(misnamed.path);
					const auto name = utf8(misnamed.path.filename());
					const bool beside = present(folder / wanted);
					const auto keep = beside ? fmt::format("copy the lines you want from {} into the {} beside it, "
														   "then delete {}",
										  name, wanted, name)
											 : fmt::format("rename {} to {}", name, wanted);
					if (misnamed.letter_case) {
						report.fail("Settings",
							fmt::format("{} is not read: the plug-in reads only {}, written so, and this folder tells "
										"letter case apart (as folders under Wine and Proton can){}",
								shown, wanted, beside ? fmt::format(", so it reads the {} beside it", wanted) : ""),
							beside ? keep : fmt::format("{}, capitals as here", keep));
						continue;
					}
					// Explorer hides a known extension, so that the name shows as the one meant.
					const auto seen = fs::path(name).stem();
					report.fail("Settings",
						fmt::format("{} is not read: the plug-in reads only a file named exactly {}{}", shown, wanted,
							beside ? fmt::format(", and reads the {} beside it", wanted) : ""),
						fmt::format("{}; File Explorer hides file name extensions unless told otherwise, so it may "
									"show the file as {}: to see whole names, tick File name extensions under View "
									"(in Windows 11: View, then Show)",
							keep, utf8(seen)));
				}
			}
		}

		// With Mod Organizer 2: a copy of the settings that the game does not read, or one that an
		// update of the mod deletes.
		void check_mod_organizer(const fs::path& program, Report& report)
		{
			if (const auto hidden = hidden_mod_copy(program)) {
				const auto text = fmt::format("{} is not read: Mod Organizer 2's overwrite folder holds {}, which wins "
											  "over every mod, and the game reads that one",
					utf8(hidden->mod), utf8(hidden->overwrite));
				const auto fix = fmt::format("make your edits in {}; or, to have the mod's copy read, delete the one "
											 "in the overwrite folder",
					utf8(hidden->overwrite));
				if (const auto lost = rules_lost(hidden->mod, hidden->overwrite); !lost.empty())
					report.fail("Settings",
						fmt::format("{}, which lacks the mod's {}: the rule written there is not applied", text,
							rules_text(lost)),
						fix);
				else
					report.warn("Settings", text, fix);
			} else if (const auto copies = mod_copies(program);
					   copies && present(copies->mod) && !present(copies->overwrite)) {
				// Replace empties the mod's folder before it installs the new archive.
				report.warn("Settings",
					fmt::format("{} lies in the mod's own folder, and the game reads it there: updating the mod in "
								"Mod Organizer 2 with Replace deletes it, and your settings with it",
						utf8(copies->mod)),
					fmt::format("keep it in one of two ways: update the mod with Merge, which keeps the files that "
								"the new archive does not bring, choosing \"Set in Orvelline.ini\" in its "
								"installer; or move {} into {}, in Mod Organizer 2's overwrite folder, which no update "
								"of a mod touches and which wins over every mod",
						utf8(copies->mod), utf8(copies->overwrite.parent_path())));
			}
		}

		// The plug-in's own settings file object gives the path and the parser number (0, the
		// process's first), so each report reads exactly as the game would show it; its parser
		// reads the file, and its rules decide what each line means.
		void check_settings(const std::string& copy, Report& report)
		{
			namespace config = DKUtil::Config::detail;
			DKUtil::Config::SettingsFile file(plugin::names::settings_file);
			for (const auto& entry : settings::registered)
				file.register_setting(entry.setting, entry.default_value);
			auto& parser = dynamic_cast<config::Ini&>(file.parser());
			const auto& path = parser.file_path();
			const bool missing = !present(fs::path(path));
			// Where the plug-in cannot write the file, the failure above says so: no word of a start
			// that writes it.
			bool to_make = false;
			if (missing) {
				to_make = check_settings_folder(parser, copy, report);
			} else {
				std::vector<config::Problem> problems;
				parser.report_into(&problems);
				// Read once, so that the parser and the line account see the same text.
				const auto text = config::read_settings_text(path);
				parser.Parse(text);
				std::vector<LineFinding> findings;
				if (!text.refused) {
					std::vector<std::string_view> keys;
					for (const auto& entry : settings::registered)
						keys.push_back(entry.setting.key());
					findings = account(config::ini_lines(text.text), keys, copy);
				}
				using Mark = LineFinding::Mark;
				const bool clean
					= std::all_of(findings.begin(), findings.end(), [](const auto& f) { return f.mark == Mark::info; });
				if (problems.empty() && clean)
					report.ok("Settings", fmt::format("{} reads without a message", path));
				for (const auto& problem : problems)
					report.fail("Settings", problem.detail, settings_fix(problem, path, copy));
				for (const auto& finding : findings) {
					switch (finding.mark) {
					case Mark::info: report.info("Settings", finding.text); break;
					case Mark::warn: report.warn("Settings", finding.text, finding.fix); break;
					case Mark::fail: report.fail("Settings", finding.text, finding.fix); break;
					}
				}
			}
			for (const auto& entry : settings::registered)
				report.ok("Setting",
					fmt::format(
						"{} = {}: {}", entry.setting.key(), entry.setting.value() ? "true" : "false", entry.meaning()));
			if (const auto off = all_off(settings::registered)) {
				report.info("Settings",
					fmt::format(
						"{}, so Orvelline changes nothing in the game until you set one of them to true in {}{}", *off,
						copy, to_make ? when_not_there(parser) : std::string()));
				report.changes_nothing(copy, *all_off(settings::registered, true), to_make);
			}
		}
	}

	GameSearch find_game_folder(const fs::path& program)
	{
		std::error_code error;
		GameSearch search;
		search.looked_in.push_back(fs::current_path(error));
		if (!program.empty()) {
			search.program = fs::absolute(program, error);
			const auto above = search.program.parent_path().parent_path().parent_path().parent_path();
			if (above != search.looked_in.front())
				search.looked_in.push_back(above);
		}
		for (const auto& folder : search.looked_in) {
			if (present(folder / game_exe)) {
				search.found = folder;
				return search;
			}
		}
		if (const auto misplaced = find_misplaced(search.program); misplaced && !misplaced->game.empty())
			search.found = misplaced->game;
		return search;
	}

	void report_no_game(const GameSearch& search, Report& report)
	{
		constexpr const char* whence[] = { "the folder the check runs from", "three folders above the check's folder" };
		std::string text = fmt::format("no {} where the check looked:", game_exe);
		for (std::size_t i = 0; i < search.looked_in.size(); ++i)
			text += fmt::format("\n{} ({})", utf8(search.looked_in[i]), whence[i]);
		// The archive unpacked far from any game: what to move, and how to find where.
		if (const auto misplaced = find_misplaced(search.program))
			report.fail("Game", fmt::format("{}\n{}", text, misplaced_text(*misplaced)), move_fix(*misplaced));
		else
			report.fail("Game", text,
				fmt::format(
					"run the check from the game folder, the one that holds {} (in Steam, right-click "
					"Starfield in the library, then Manage, then Browse local files); with a mod manager, add it "
					"to the manager as an executable that starts in the game folder",
					game_exe));
		report.stop("Nothing else was checked: the check needs the game folder.");
	}

	void run_all(const GameSearch& search, Report& report)
	{
		const auto& game_folder = *search.found;
		// The plug-in resolves its files against the game's working directory, the game folder.
		fs::current_path(game_folder);
		const auto game = check_game(game_folder, report);
		const auto platform = check_platform(game_folder, report);
		if (platform == Platform::microsoft_store) {
			// What stands there may be a community build: named when it is, asked for never.
			check_store(report);
			if (present(game_folder / loader_exe))
				report.ok("Script extender", loader_exe);
			if (game.version && present(game_folder / runtime_dll_name(*game.version, platform)))
				check_runtime(game_folder, *game.version, platform, report);
		} else if (!game.runs) {
			// No build of the script extender loads Orvelline there: none is asked for.
			if (present(game_folder / loader_exe))
				report.ok("Script extender", loader_exe);
		} else if (check_loader(game_folder, game.version, report) && game.version && game.unchecked.empty()) {
			check_runtime(game_folder, *game.version, platform, report);
		}
		const auto settings = settings_copy(search.program, game_folder);
		check_plugin(game_folder, search.program, report);
		check_documents_data(game_folder, settings, game.runs, report);
		if (!game.unchecked.empty()) {
			report.note("Address library", game.unchecked);
			report.note("Call sites", game.sites_unchecked.empty() ? game.unchecked : game.sites_unchecked);
		} else if (!check_address_library(game_folder, *game.version, platform, report)) {
			report.note("Call sites",
				"not checked: the plug-in finds them through the address library, which the "
				"lines above find unusable");
		}
		// On a game version the script extender skips, no setting or file of the plug-in matters.
		if (game.runs) {
			check_mod_organizer(search.program, report);
			std::vector<fs::path> folders{ game_folder / plugins_folder };
			if (const auto copies = mod_copies(search.program))
				for (const auto& copy : { copies->mod, copies->overwrite })
					folders.push_back(copy.parent_path());
			check_misnamed(game_folder, folders, report);
			check_settings(settings, report);
			check_log_folder(report);
		}
		report.close();
	}
}
