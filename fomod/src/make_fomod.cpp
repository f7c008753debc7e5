// orv-fomod: writes the archive's generated files into the release stage, and reads a game
// folder's settings file as the plug-in reads it.
//
//   orv-fomod write --readme README --license LICENSE FILE...
//                            (in the stage folder) fomod\info.xml, fomod\ModuleConfig.xml, one
//                            Orvelline.ini per setting, and the plain-text README; README,
//                            LICENSE and FILE... are the archive's files below Data, which every
//                            choice installs
//   orv-fomod read           (in a game folder) loads Data\SFSE\Plugins\Orvelline.ini as the
//                            plug-in does and prints each setting as "key = value"
//   orv-fomod facts          prints what the release tests check the archive against, one
//                            "name value" line each: the release and game versions, the files
//                            the archive installs, the names the game version gives, and each
//                            setting as "setting SECTION KEY DEFAULT"

#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/ini.h"
#include "REL/database.h"
#include "diag/report_capture.h"
#include "orvelline/names.h"
#include "orvelline_version.h"
#include "plugin/names.h"
#include "plugin/record.h"
#include "plugin/settings.h"
#include "script_extender.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
	namespace fs = std::filesystem;

	constexpr std::string_view settings_file_name = plugin::names::settings_file;
	constexpr std::string_view data_folder = "Data/";

	// The newest version is the one Steam installs today, which is what a player who reads the
	// page most likely runs.
	constexpr REL::Version newest_game{ 1, 16, 244, 0 };

	std::string versions_text()
	{
		return fmt::format("Orvelline loads on Starfield {} and is tested on {}. SFSE does not load it on {} "
						   "and later, today's {} included: there it does nothing.",
			check::loading_range_text(), orvelline::game_runtime.to_string(), plugin::first_refusing_game.to_string(),
			newest_game.to_string());
	}

	// What the plug-in does, from each setting's own meaning: a setting added to the list is
	// named here too.
	std::string rules_text()
	{
		std::string text = "Refuses fast travel in Starfield by the rules that its settings turn on:";
		for (std::size_t i = 0; i < settings::registered.size(); ++i)
			text += fmt::format("{} {} ({})", i == 0 ? "" : ";", settings::registered[i].when_true,
				settings::registered[i].setting.key());
		return text + ".";
	}

	// The page's choices, in the order shown: first the one that installs no settings file, then
	// one per setting that installs the file with that setting true and the others false.
	struct Choice
	{
		std::optional<std::size_t> setting;  // the index in settings::registered
	};

	std::vector<Choice> choices()
	{
		std::vector<Choice> out{ {} };
		for (std::size_t i = 0; i < settings::registered.size(); ++i)
			out.push_back({ i });
		return out;
	}

	bool value(const Choice& choice, std::size_t setting) { return choice.setting == setting; }

	std::string xml_text(std::string_view text)
	{
		std::string out;
		for (const char c : text) {
			switch (c) {
			case '&': out += "&amp;"; break;
			case '<': out += "&lt;"; break;
			case '>': out += "&gt;"; break;
			case '"': out += "&quot;"; break;
			default: out += c;
			}
		}
		return out;
	}

	std::string capitalised(std::string_view text)
	{
		std::string out(text);
		if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
			out[0] = static_cast<char>(out[0] - 'a' + 'A');
		return out;
	}

	std::string sentence(std::string_view text) { return capitalised(text) + "."; }

	std::string windows_path(std::string_view path)
	{
		std::string out(path);
		for (auto& c : out)
			if (c == '/')
				c = '\\';
		return out;
	}

	std::string folder(const Choice& choice)
	{
		return std::string(settings::registered[*choice.setting].setting.key());
	}

	std::string name(const Choice& choice)
	{
		if (!choice.setting)
			return fmt::format("Set in {}: keeps your settings", settings_file_name);
		return capitalised(settings::registered[*choice.setting].when_true);
	}

	// What the choice does in play, from the settings' own meanings, and what it installs. The
	// first choice's text is the first the page shows, so it starts with the game versions.
	std::string description(const Choice& choice)
	{
		if (!choice.setting)
			return fmt::format("{} Recommended, for a first installation and for every update. Installs no {}: at "
							   "the first start through SFSE, the plug-in writes one with the settings false, and "
							   "you set one to true there. Mod Organizer 2 keeps that file in its overwrite folder; "
							   "with Vortex it lies in the game's Data folder, outside every mod. No "
							   "reinstall or update removes it there, in Mod Organizer 2 (Replace or Merge) or in "
							   "Vortex; moved into the mod's own folder, it stays only through Merge.",
				versions_text(), settings_file_name);
		std::string text = sentence(settings::registered[*choice.setting].when_true);
		text += fmt::format(" Installs {} with", settings_file_name);
		for (std::size_t i = 0; i < settings::registered.size(); ++i)
			text += fmt::format("{} {} = {}", i == 0 ? "" : " and", settings::registered[i].setting.key(),
				value(choice, i) ? "true" : "false");
		return text
			+ fmt::format(". That file is part of the mod, and every update installs it again: to change a setting "
						  "and keep it, choose \"{}\" instead. If you already have an {} from an earlier start, set "
						  "the rule in that file.",
				name({}), settings_file_name);
	}

	// The file the plug-in would write with these values as its defaults: its own generator
	// and writer, so that nothing here spells out the format.
	void write_settings(const Choice& choice)
	{
		const fs::path path = fs::path("fomod") / folder(choice) / settings_file_name;
		fs::create_directories(path.parent_path());
		DKUtil::Config::SettingsFile file(settings_file_name);
		for (std::size_t i = 0; i < settings::registered.size(); ++i)
			file.register_setting(settings::registered[i].setting, value(choice, i));
		file.parser().Generate();
		file.parser().Write(path.string());
	}

	std::string module_config(const std::vector<std::string>& data_files)
	{
		// The settings file goes where the plug-in reads it: beside the DLL, the first file.
		const auto plugins_folder
			= windows_path(fs::path(data_files.front()).parent_path().string().substr(data_folder.size()));
		std::string plugins;
		for (const auto& choice : choices()) {
			std::string files;
			for (const auto& source : data_files)
				files += fmt::format("                <file source=\"{}\" destination=\"{}\" />\r\n",
					xml_text(windows_path(source)), xml_text(windows_path(source.substr(data_folder.size()))));
			if (choice.setting)
				files += fmt::format("                <file source=\"fomod\\{}\\{}\" destination=\"{}\\{}\" />\r\n",
					xml_text(folder(choice)), settings_file_name, xml_text(plugins_folder), settings_file_name);
			plugins += fmt::format("            <plugin name=\"{}\">\r\n"
								   "              <description>{}</description>\r\n"
								   "              <files>\r\n{}              </files>\r\n"
								   "              <typeDescriptor><type name=\"{}\" /></typeDescriptor>\r\n"
								   "            </plugin>\r\n",
				xml_text(name(choice)), xml_text(description(choice)), files,
				choice.setting ? "Optional" : "Recommended");
		}
		// Every file sits in its choice's own list, none in the lists outside the page, so each
		// choice reads whole.
		return fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
						   "<config xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
						   "xsi:noNamespaceSchemaLocation=\"http://qconsulting.ca/fo3/ModConfig5.0.xsd\">\r\n"
						   "  <moduleName>Orvelline</moduleName>\r\n"
						   "  <installSteps order=\"Explicit\">\r\n"
						   "    <installStep name=\"Fast travel\">\r\n"
						   "      <optionalFileGroups order=\"Explicit\">\r\n"
						   "        <group name=\"When is fast travel refused?\" type=\"SelectExactlyOne\">\r\n"
						   "          <plugins order=\"Explicit\">\r\n"
						   "{}"
						   "          </plugins>\r\n"
						   "        </group>\r\n"
						   "      </optionalFileGroups>\r\n"
						   "    </installStep>\r\n"
						   "  </installSteps>\r\n"
						   "</config>\r\n",
			plugins);
	}

	std::string info()
	{
		return fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
						   "<fomod>\r\n"
						   "  <Name>Orvelline</Name>\r\n"
						   "  <Author>Corvenna</Author>\r\n"
						   "  <Version>{}</Version>\r\n"
						   "  <Description>{} {}</Description>\r\n"
						   "</fomod>\r\n",
			orvelline::release_version, xml_text(rules_text()), xml_text(versions_text()));
	}

	// Breaks a paragraph into lines of at most 78 characters, for editors that do not wrap: the
	// first line starts with `first`, the others with `rest`.
	std::string wrapped(std::string_view text, std::string_view first = "", std::string_view rest = "")
	{
		constexpr std::size_t width = 78;
		std::string out;
		std::string line(first);
		bool line_has_words = false;
		for (std::size_t start = 0; start < text.size();) {
			const auto end = std::min(text.find(' ', start), text.size());
			const auto word = text.substr(start, end - start);
			if (line_has_words && line.size() + 1 + word.size() > width) {
				out += line + "\r\n";
				line = rest;
				line_has_words = false;
			}
			line += (line_has_words ? " " : "") + std::string(word);
			line_has_words = true;
			start = end + 1;
		}
		return out + line + "\r\n";
	}

	std::string readme(std::string_view license_name)
	{
		std::string text = fmt::format("Orvelline {}\r\n\r\n", orvelline::release_version);
		text += wrapped(fmt::format("Orvelline is a plug-in for Starfield's script extender (SFSE). It refuses "
									"fast travel by the rules that its settings file, {} in this folder, turns "
									"on, one setting for each rule (below).",
			settings_file_name));
		text += "\r\n" + wrapped(versions_text());
		text += "\r\n"
			+ wrapped(fmt::format(
				"Settings, under [{}] in {}:", settings::registered.front().setting.section(), settings_file_name));
		for (const auto& entry : settings::registered)
			text += wrapped(fmt::format("{} = true: {}.", entry.setting.key(), entry.when_true), "  ", "    ");
		text += wrapped(fmt::format("When {} is not there yet, start the game once through SFSE: the plug-in "
									"writes it with the settings false.",
			settings_file_name));
		text += "\r\n"
			+ wrapped("To check the installation, run orvelline-check.exe from this folder (double-click it, or "
					  "run Data\\SFSE\\Plugins\\orvelline-check.exe in the game folder). It says whether Orvelline "
					  "will load and do what its settings say, and how to fix what stands in the way.");
		text += "\r\n"
			+ wrapped("Orvelline's source and releases are published with the repository it is built from; its "
					  "README explains everything in full. orvelline-check.exe --version names the commit that "
					  "this release was built from.");
		text += "\r\n"
			+ wrapped("On a Steam Deck or under Proton, set Starfield's launch options in Steam to this line, so "
					  "that Play starts SFSE in the game's own prefix:")
			// A line of its own, which no wrapping breaks.
			+ "    bash -c 'exec \"${@/Starfield.exe/sfse_loader.exe}\"' -- %command%\r\n"
			+ wrapped("The guide docs/store-and-proton.md in Orvelline's repository says where the log lies there "
					  "and how to run the check.");
		text += "\r\n"
			+ wrapped(fmt::format("Licence: MIT, in {}. The licence notices of the third-party code that "
								  "{} and {} contain are in {}.",
				license_name, orvelline::names::plugin_file, orvelline::names::check_file,
				orvelline::names::notices_file));
		return text;
	}

	int write(std::string_view readme_file, std::string_view license_file, std::vector<std::string> data_files)
	{
		data_files.insert(data_files.end(), { std::string(readme_file), std::string(license_file) });
		for (const auto& file : data_files)
			if (!file.starts_with(data_folder)) {
				std::fprintf(stderr, "orv-fomod: %s is not below %.*s\n", file.c_str(),
					static_cast<int>(data_folder.size()), data_folder.data());
				return 2;
			}
		for (const auto& choice : choices())
			if (choice.setting)
				write_settings(choice);
		std::ofstream("fomod/ModuleConfig.xml", std::ios::binary) << module_config(data_files);
		std::ofstream("fomod/info.xml", std::ios::binary) << info();
		std::ofstream(std::string(readme_file), std::ios::binary) << readme(fs::path(license_file).filename().string());
		return 0;
	}

	// One line per fact, "name value", for scripts that read a line with its first word.
	int facts()
	{
		const auto game = orvelline::game_runtime;
		fmt::print("release {}\n", orvelline::release_version);
		fmt::print("game {}\n", orvelline::names::game_version_text);
		std::string plugins(orvelline::names::plugins_folder);
		std::replace(plugins.begin(), plugins.end(), '\\', '/');
		fmt::print("plugins_folder {}\n", plugins);
		for (const auto file : orvelline::names::installed_files)
			fmt::print("installed {}\n", file);
		for (const auto& [name, file] :
			{ std::pair{ "plugin_file", orvelline::names::plugin_file }, { "check_file", orvelline::names::check_file },
				{ "symbols_file", orvelline::names::symbols_file }, { "license_file", orvelline::names::license_file },
				{ "notices_file", orvelline::names::notices_file }, { "readme_file", orvelline::names::readme_file } })
			fmt::print("{} {}\n", name, file);
		fmt::print("settings_file {}\n", settings_file_name);
		fmt::print("address_library {}\n", REL::database::addresslib_name(game, REL::database::Platform::steam));
		fmt::print("sfse_runtime {}\n", check::runtime_dll_name(game, REL::database::Platform::steam));
		for (const auto& entry : settings::registered)
			fmt::print("setting {} {} {}\n", entry.setting.section(), entry.setting.key(), entry.default_value);
		return 0;
	}

	int read()
	{
		DKUtil::Config::SettingsFile file(settings_file_name);
		for (const auto& entry : settings::registered)
			file.register_setting(entry.setting, entry.default_value);
		file.Load();
		for (const auto& entry : settings::registered)
			fmt::print("{} = {}\n", entry.setting.key(), entry.setting.value());
		for (const auto& error : diag::captured_errors())
			fmt::print("report: {}\n", error);
		return diag::captured_errors().empty() ? 0 : 1;
	}
}

int main(int argc, char** argv)
{
	try {
		const std::vector<std::string_view> args(argv + 1, argv + argc);
		if (args.size() > 5 && args[0] == "write" && args[1] == "--readme" && args[3] == "--license") {
			const int code = write(args[2], args[4], { args.begin() + 5, args.end() });
			// A generator report is a file that would not be what the plug-in writes.
			for (const auto& error : diag::captured_errors())
				std::fprintf(stderr, "orv-fomod: %s\n", error.c_str());
			return diag::captured_errors().empty() ? code : 1;
		}
		if (args.size() == 1 && args[0] == "read")
			return read();
		if (args.size() == 1 && args[0] == "facts")
			return facts();
		std::fprintf(stderr,
			"usage: orv-fomod write --readme README --license LICENSE FILE... | orv-fomod read | orv-fomod facts\n");
		return 2;
	} catch (const std::exception& e) {
		std::fprintf(stderr, "orv-fomod: %s\n", e.what());
		return 1;
	}
}
